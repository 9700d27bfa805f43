// Names of a recording's companion files (base/paths.h): the same folder and base name
// with another extension or ending.
#pragma once

#include <string>

#include "base/paths.h"

namespace editor {

using base::CompanionPaths;
using base::CompanionsOf;
using base::RecordingBase;
using base::RecordingTitle;

// The folder, without the separator before the file name: "/rec/s1.wav" -> "/rec".
inline std::string RecordingDir(const std::string& wavPath) { return base::ParentDir(wavPath); }

}  // namespace editor
