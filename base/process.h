// Starting outside programs with an argument vector (never through a shell): a run that
// the caller waits for with a bound, the same run followed without waiting (so that a
// window stays responsive and can stop it), and a detached start for long-lived programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"

namespace base {

// One run of a program that the caller waits for.
struct ProcessRequest {
  std::filesystem::path program;       // path of the program file
  std::vector<std::string> arguments;  // passed one by one, blanks and all
  std::filesystem::path workingDir;    // empty: the caller's current folder
  // Longest wait for the program to end; after it the program and its children are
  // killed.
  std::chrono::milliseconds timeout{std::chrono::minutes(2)};
  // Extra wait after a normal end before the caller goes on.
  std::chrono::milliseconds settle{0};
  // Where standard output and error go; empty: /dev/null.
  std::filesystem::path outputPath;
  // Where standard error goes instead, when it is to be kept apart from the output.
  std::filesystem::path errorPath;
  // The file read as standard input; empty: /dev/null, so that a program that waits for
  // a key press reads end of file.
  std::filesystem::path inputPath;
};

enum class ProcessOutcome {
  Exited,       // ended by itself; see exitStatus
  Crashed,      // ended by a signal; see signal
  TimedOut,     // did not end within the timeout and was killed
  NotFound,     // no program file at the path
  StartFailed,  // the file exists but could not be started (rights, format, folder)
  Stopped,      // stopped by the caller (StartedProcess::Stop) before it ended
};

struct ProcessResult {
  ProcessOutcome outcome = ProcessOutcome::StartFailed;
  int exitStatus = 0;
  int signal = 0;
  // Empty after an exit with status 0, else a sentence for the user that names the
  // program, e.g. "Conturon ended with status 255."
  std::string message;
  bool ok() const { return outcome == ProcessOutcome::Exited && exitStatus == 0; }
  // The outcome as a Status: kNotFound, kIo (could not start), kCrashed, kTimedOut or
  // kFailed (a status other than 0) or kCancelled (stopped by the caller), with the
  // message above.
  Status status() const;
};

// Starts the program in the working folder (in a process group of its own), waits for
// it at most request.timeout and then request.settle more after a normal end.
ProcessResult RunProcess(const ProcessRequest& request);

// The run of RunProcess without the wait: the program starts in the constructor, Poll
// tells without blocking whether it has ended, and Stop ends it with every program it
// started (its process group). A program still running when the object goes is stopped.
class StartedProcess {
 public:
  explicit StartedProcess(const ProcessRequest& request);
  ~StartedProcess();
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;

  // Nothing while the program runs (or settles after a normal end), else its result:
  // as RunProcess gives it, TimedOut once the timeout has passed (the program is then
  // killed), Stopped after Stop.
  std::optional<ProcessResult> Poll();
  // Kills the program's process group and reaps the program; Poll then gives Stopped.
  // Nothing happens once the program has ended.
  void Stop();
  // The process id while the program runs, else -1.
  pid_t pid() const { return m_result ? -1 : m_pid; }

 private:
  void Finish(ProcessOutcome outcome, int status);

  std::string m_name;
  pid_t m_pid = -1;
  std::chrono::steady_clock::time_point m_deadline;
  std::chrono::milliseconds m_timeout;
  std::chrono::milliseconds m_settle;
  std::optional<std::chrono::steady_clock::time_point> m_settleUntil;
  std::optional<ProcessResult> m_result;
};

// A program started in a session of its own, with standard streams on /dev/null, that
// outlives the caller. environment holds "NAME=value" entries that replace or add to
// the caller's environment.
struct DetachedStart {
  pid_t pid = -1;     // -1 when it could not be started
  std::string error;  // why, when pid is -1
};
DetachedStart StartDetached(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments = {},
                            const std::vector<std::string>& environment = {});

// Reaps a child started by StartDetached once it has ended. Returns true when the
// child has ended (or is no child of ours).
bool ReapIfEnded(pid_t pid);

// Folder of the running program (from /proc/self/exe); empty when unknown.
std::filesystem::path RunningProgramDir();

// The first executable file called name in the folders of the PATH.
std::optional<std::filesystem::path> FindOnPath(const std::string& name);

// True when path names an executable regular file.
bool IsExecutableFile(const std::filesystem::path& path);

}  // namespace base
