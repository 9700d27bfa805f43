// Writing a file that replaces another one whole or not at all.
#pragma once

#include "base/files.h"

namespace extract {

using base::ReplacingFile;

}  // namespace extract
