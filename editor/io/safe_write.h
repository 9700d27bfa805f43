// Replacing a file without losing the old one on failure: the new content goes to a
// temporary file in the same folder, which is then renamed over the target.
#pragma once

#include <string>
#include <string_view>

namespace editor {

// Writes content to path through a temporary sibling and a rename. Returns an empty
// text on success, otherwise a message naming the path and the cause; the file at
// path is then as it was before.
std::string WriteFileReplacing(const std::string& path, std::string_view content);

}  // namespace editor
