// Running the programs under test: a run that the test waits for (argument vector, no
// shell, standard input from /dev/null, output and error captured apart, bounded in
// time), and a child process that lives as long as a fixture and dies with the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/process.h"
#include "support/temp_dir.h"

extern char** environ;

namespace test_support {

// Longest run of one program in a test; well below the test's own timeout in CTest, so
// that a program that hangs is stopped (with the programs it started) and the test
// fails with the reason.
inline constexpr std::chrono::seconds kProgramTimeout{90};

struct ProgramResult {
  int status = -1;  // exit status 0-255; -1 when the program did not end by itself
  std::string out;
  std::string err;
  std::string message;  // why, when status is not 0: "... ended with status 1.", a timeout
};

// Runs program with args (without the program name) in the folder cwd (empty: the
// current one), standard input from the file input (empty: /dev/null). The captured
// streams live in a folder of their own, not in cwd.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& cwd,
                                const std::filesystem::path& input = {}) {
  const TempDir capture("program-run");
  base::ProcessRequest request;
  request.program = program;
  request.arguments = args;
  request.workingDir = cwd;
  request.inputPath = input;
  request.timeout = kProgramTimeout;
  request.outputPath = capture.File("out");
  request.errorPath = capture.File("err");
  const base::ProcessResult run = base::RunProcess(request);
  ProgramResult result;
  if (run.outcome == base::ProcessOutcome::Exited) result.status = run.exitStatus;
  result.message = run.message;
  result.out = ReadAll(request.outputPath);
  result.err = ReadAll(request.errorPath);
  return result;
}

// The same with the whole argument vector, argv[0] the program's path.
inline ProgramResult RunProgram(const std::vector<std::string>& argv,
                                const std::filesystem::path& cwd) {
  if (argv.empty()) return {};
  return RunProgram(argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end()), cwd);
}

// The Conturon program of this build.
inline std::string ConturonPath() { return std::string(BUILD_ROOT_DIR) + "/extract/Conturon"; }

// A child process that is killed and reaped when the object goes.
class Child {
 public:
  Child() = default;
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts argv[0] (a path) with extra "NAME=value" environment entries and standard
  // output and error in logPath. The child dies with the test process.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::filesystem::path& logPath) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry(*e);
      bool replaced = false;
      for (const auto& o : env) replaced |= entry.rfind(o.substr(0, o.find('=') + 1), 0) == 0;
      if (!replaced) envText.push_back(entry);
    }
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    std::vector<std::string> argText(argv);
    for (auto& a : argText) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = logPath.string();
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      setpgid(0, 0);
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    return m_pid > 0;
  }

  pid_t pid() const { return m_pid; }
  bool Alive() const { return m_pid > 0 && kill(m_pid, 0) == 0 && IsRunningState(); }
  // Ends the child (a stopped child too) and reaps it: SIGTERM first when graceful,
  // so that it can clean up, and SIGKILL after a bound.
  void Stop(bool graceful = false) {
    if (m_pid <= 0) return;
    if (graceful) {
      kill(m_pid, SIGTERM);
      kill(m_pid, SIGCONT);
      for (int i = 0; i < 200; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
          m_pid = -1;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    kill(m_pid, SIGKILL);
    kill(m_pid, SIGCONT);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  bool IsRunningState() const {
    const std::string stat = ReadAll("/proc/" + std::to_string(m_pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  }
  pid_t m_pid = -1;
};

}  // namespace test_support

// The names the extraction tests use.
namespace extract::testing {
using test_support::ConturonPath;
using test_support::ProgramResult;
using test_support::RunProgram;
}  // namespace extract::testing
