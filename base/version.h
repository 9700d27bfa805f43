// The toolkit's version, set in one place (the project's CMakeLists.txt).
#pragma once

#include <string>

namespace base {

// "0.1".
const char* ProjectVersion();

// The line each program prints for --version: "<program> (Pitchwright) 0.1", or
// "Pitchwright 0.1" for the editor.
std::string VersionLine(const std::string& program);

}  // namespace base
