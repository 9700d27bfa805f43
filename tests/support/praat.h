// Praat as the reference reader: runs a script in batch mode (no window) and hands back
// what it wrote to its Info window, for tests that compare the toolkit's reading of a
// file with Praat's.
#pragma once

#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace test_support {

inline constexpr const char* kPraatProgram = "/usr/bin/praat";

// praat --no-pref-files --run <script> args...; the script's Info output, or the
// program's failure in result.message.
inline ProgramResult RunPraat(const std::string& script, const std::vector<std::string>& args) {
  const TempDir dir("praat-reference");
  const std::string path = dir.File("script.praat");
  WriteAll(path, script);
  std::vector<std::string> argv = {kPraatProgram, "--no-pref-files", "--run", path};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, dir.path());
}

}  // namespace test_support
