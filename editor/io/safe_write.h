// Replacing a file whole or not at all (base::ReplaceFile), with the editor's text result.
#pragma once

#include <string>
#include <string_view>

#include "base/files.h"

namespace editor {

// Empty on success, otherwise a message naming the path and the cause; the file at path
// is then as it was before.
inline std::string WriteFileReplacing(const std::string& path, std::string_view content) {
  return base::ReplaceFile(path, content).message();
}

}  // namespace editor
