// Runs the real Praat on a script in batch mode (no window), for tests that check
// files against what Praat writes or reads.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace editor::testing {

inline bool PraatInstalled() { return access("/usr/bin/praat", X_OK) == 0; }

// praat --no-pref-files --run script args...; returns Praat's exit status, -1 when it
// could not be started. Its output goes to /dev/null.
inline int RunPraatScript(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"praat", "--no-pref-files", "--run", script};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "praat", &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace editor::testing
