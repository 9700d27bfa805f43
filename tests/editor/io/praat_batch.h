// Runs the real Praat on a script in batch mode (no window), for tests that check
// files against what Praat writes or reads.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_runner.h"

namespace editor::testing {

inline bool PraatInstalled() { return access("/usr/bin/praat", X_OK) == 0; }

// praat --no-pref-files --run script args...; returns Praat's exit status, -1 when it
// did not end by itself.
inline int RunPraatScript(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/usr/bin/praat", "--no-pref-files", "--run", script};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::RunProgram(argv, {}).status;
}

}  // namespace editor::testing
