#include "base/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace base {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Signals whose handling a started program must not inherit from the editor.
constexpr int kResetSignals[] = {SIGPIPE, SIGINT,  SIGQUIT, SIGTERM, SIGCHLD,
                                 SIGUSR1, SIGUSR2, SIGHUP,  SIGALRM};

std::string SecondsText(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

// Attributes and file actions of one posix_spawn call, released on every path out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Empty signal mask and default handling of kResetSignals, plus extra flags.
  void SetFlags(short extra) {
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigmask(&attr_, &empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : kResetSignals) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setpgroup(&attr_, 0);
    posix_spawnattr_setflags(
        &attr_, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra));
  }
  // Standard input from inputPath (or /dev/null), output to outputPath (or /dev/null),
  // error to errorPath or else with the output.
  void SetStreams(const fs::path& outputPath, const fs::path& errorPath = {},
                  const fs::path& inputPath = {}) {
    input_ = inputPath.empty() ? std::string("/dev/null") : inputPath.string();
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, input_.c_str(), O_RDONLY, 0);
    output_ = outputPath.empty() ? std::string("/dev/null") : outputPath.string();
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, output_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errorPath.empty()) {
      posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
      return;
    }
    error_ = errorPath.string();
    posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, error_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  void SetWorkingDir(const fs::path& dir) {
    if (dir.empty()) return;
    dir_ = dir.string();
    posix_spawn_file_actions_addchdir_np(&actions_, dir_.c_str());
  }
  // Returns 0 or the error number of the failed start.
  int Spawn(const fs::path& program, const std::vector<std::string>& arguments, pid_t* pid,
            const std::vector<std::string>& environment = {}) {
    const std::string path = program.string();
    std::vector<std::string> args;
    args.push_back(path);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      bool replaced = false;
      for (const auto& override : environment) {
        const auto eq = override.find('=');
        if (eq != std::string::npos && entry.substr(0, eq + 1) == override.substr(0, eq + 1)) {
          replaced = true;
        }
      }
      if (!replaced) envp.push_back(*e);
    }
    std::vector<std::string> extra(environment);
    for (auto& e : extra) envp.push_back(e.data());
    envp.push_back(nullptr);
    return posix_spawn(pid, path.c_str(), &actions_, &attr_, argv.data(), envp.data());
  }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
  std::string input_;
  std::string output_;
  std::string error_;
  std::string dir_;
};

}  // namespace

bool IsExecutableFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

StartedProcess::StartedProcess(const ProcessRequest& request)
    : m_name(request.program.filename().string()),
      m_timeout(request.timeout),
      m_settle(request.settle) {
  ProcessResult failed;
  std::error_code ec;
  if (!fs::exists(request.program, ec)) {
    failed.outcome = ProcessOutcome::NotFound;
    failed.message = "The program \"" + request.program.string() + "\" was not found.";
    m_result = failed;
    return;
  }
  if (!request.workingDir.empty() && !fs::is_directory(request.workingDir, ec)) {
    failed.outcome = ProcessOutcome::StartFailed;
    failed.message = "The program \"" + m_name + "\" could not be started: its working folder \"" +
                     request.workingDir.string() + "\" does not exist.";
    m_result = failed;
    return;
  }

  SpawnSetup setup;
  setup.SetFlags(POSIX_SPAWN_SETPGROUP);
  setup.SetStreams(request.outputPath, request.errorPath, request.inputPath);
  setup.SetWorkingDir(request.workingDir);
  if (const int error = setup.Spawn(request.program, request.arguments, &m_pid); error != 0) {
    m_pid = -1;
    failed.outcome = ProcessOutcome::StartFailed;
    failed.message = "The program \"" + request.program.string() +
                     "\" could not be started: " + std::strerror(error) + ".";
    m_result = failed;
    return;
  }
  m_deadline = Clock::now() + m_timeout;
}

StartedProcess::~StartedProcess() { Stop(); }

void StartedProcess::Finish(ProcessOutcome outcome, int status) {
  ProcessResult result;
  result.outcome = outcome;
  if (outcome == ProcessOutcome::TimedOut) {
    result.message = m_name + " did not end within " + SecondsText(m_timeout) + " and was stopped.";
  } else if (outcome == ProcessOutcome::Stopped) {
    result.message = m_name + " was stopped before it ended.";
  } else if (WIFSIGNALED(status)) {
    result.outcome = ProcessOutcome::Crashed;
    result.signal = WTERMSIG(status);
    result.message = m_name + " ended by signal " + std::to_string(result.signal) + " (" +
                     strsignal(result.signal) + ").";
  } else {
    result.outcome = ProcessOutcome::Exited;
    result.exitStatus = WEXITSTATUS(status);
    if (result.exitStatus != 0) {
      result.message = m_name + " ended with status " + std::to_string(result.exitStatus) + ".";
    }
  }
  m_result = result;
}

std::optional<ProcessResult> StartedProcess::Poll() {
  if (m_settleUntil) {
    if (Clock::now() < *m_settleUntil) return std::nullopt;
    m_settleUntil.reset();
    Finish(ProcessOutcome::Exited, 0);
  }
  if (m_result) return m_result;
  int status = 0;
  pid_t done = waitpid(m_pid, &status, WNOHANG);
  while (done < 0 && errno == EINTR) done = waitpid(m_pid, &status, WNOHANG);
  if (done == m_pid) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && m_settle.count() > 0) {
      m_settleUntil = Clock::now() + m_settle;
      return std::nullopt;
    }
    Finish(ProcessOutcome::Exited, status);
    return m_result;
  }
  if (done < 0) {
    ProcessResult lost;
    lost.outcome = ProcessOutcome::StartFailed;
    lost.message =
        "The run of \"" + m_name + "\" could not be followed: " + std::strerror(errno) + ".";
    m_result = lost;
    return m_result;
  }
  if (Clock::now() >= m_deadline) {
    // The whole process group, so that programs it started end too.
    kill(-m_pid, SIGKILL);
    kill(m_pid, SIGKILL);
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    Finish(ProcessOutcome::TimedOut, 0);
    return m_result;
  }
  return std::nullopt;
}

void StartedProcess::Stop() {
  if (m_settleUntil) {
    // Ended normally already: what it left stays, only the wait is cut short.
    m_settleUntil.reset();
    Finish(ProcessOutcome::Exited, 0);
    return;
  }
  if (m_result || m_pid <= 0) return;
  int status = 0;
  kill(-m_pid, SIGKILL);
  kill(m_pid, SIGKILL);
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  Finish(ProcessOutcome::Stopped, 0);
}

ProcessResult RunProcess(const ProcessRequest& request) {
  StartedProcess run(request);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (std::optional<ProcessResult> result = run.Poll()) return *result;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

DetachedStart StartDetached(const fs::path& program, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment) {
  DetachedStart start;
  if (!IsExecutableFile(program)) {
    start.error = "The program \"" + program.string() + "\" was not found.";
    return start;
  }
  SpawnSetup setup;
  setup.SetFlags(POSIX_SPAWN_SETSID);
  setup.SetStreams({});
  pid_t pid = -1;
  if (const int error = setup.Spawn(program, arguments, &pid, environment); error != 0) {
    start.error = "The program \"" + program.string() +
                  "\" could not be started: " + std::strerror(error) + ".";
    return start;
  }
  start.pid = pid;
  return start;
}

bool ReapIfEnded(pid_t pid) {
  if (pid <= 0) return true;
  int status = 0;
  const pid_t done = waitpid(pid, &status, WNOHANG);
  return done == pid || (done < 0 && errno == ECHILD);
}

fs::path RunningProgramDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

std::optional<fs::path> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return {};
  std::string_view rest(path);
  for (;;) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    const fs::path candidate = (dir.empty() ? fs::path(".") : fs::path(dir)) / name;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

Status ProcessResult::status() const {
  switch (outcome) {
    case ProcessOutcome::Exited:
      return exitStatus == 0 ? Status() : Error(ErrorKind::kFailed, message);
    case ProcessOutcome::Crashed:
      return Error(ErrorKind::kCrashed, message);
    case ProcessOutcome::TimedOut:
      return Error(ErrorKind::kTimedOut, message);
    case ProcessOutcome::NotFound:
      return Error(ErrorKind::kNotFound, message);
    case ProcessOutcome::Stopped:
      return Error(ErrorKind::kCancelled, message);
    case ProcessOutcome::StartFailed:
      break;
  }
  return Error(ErrorKind::kIo, message);
}

}  // namespace base
