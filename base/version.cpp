/*
 * Joins version texts at compile time from macros that the build defines; without the version
 * macro the build stops.
 */
#include "base/version.h"

#ifndef PROJECT_VERSION_TEXT
#error "PROJECT_VERSION_TEXT comes from base/CMakeLists.txt"
#endif

namespace base {

const char* ProjectVersion() { return PROJECT_VERSION_TEXT; }

std::string VersionLine(const std::string& program) {
  if (program == PROJECT_NAME_TEXT) return program + " " PROJECT_VERSION_TEXT;
  return program + " (" PROJECT_NAME_TEXT ") " PROJECT_VERSION_TEXT;
}

}  // namespace base
