// Names of Praat's program and of the files of its Unix message interface. Praat keeps
// them in a folder of the user's home; other Praat versions name them otherwise, so they
// live here only.
#pragma once

namespace editor {

namespace praat_files {

// The program name: looked up beside the editor and on the PATH, and the name of a
// running Praat process (its /proc comm begins with it).
inline constexpr const char* kProgram = "praat";
// Praat's folder in the home folder.
inline constexpr const char* kPrefsDir = ".praat-dir";
// The script file that Praat runs on SIGUSR1; its first line is "#<sender pid>".
inline constexpr const char* kMessageFile = "message";
// Praat writes its process id into this file when its window is up.
inline constexpr const char* kPidFile = "pid";

}  // namespace praat_files

}  // namespace editor
