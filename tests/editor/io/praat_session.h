// Test fixture for the real Praat: a virtual X display (Xvfb, on a free display number)
// and a Praat whose HOME is a temporary folder, so that each test has its own message
// and pid files. Both programs end with the session object, also when a test fails;
// they are started with a parent-death signal, so they end even if the test crashes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "io/praat_files.h"
#include "io/praat_link.h"
#include "base/process.h"

extern char** environ;

namespace test_praat {

using namespace ::editor;
using namespace ::base;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "pw-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A child process that is killed and reaped when the object goes.
class Child {
 public:
  Child() = default;
  // Starts argv[0] (a path) with extra "NAME=value" environment entries and standard
  // output and error in logPath. The child dies with the test process.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const fs::path& logPath) {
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
    pid_ = fork();
    if (pid_ == 0) {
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
    return pid_ > 0;
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0 && IsRunningState(); }
  // Ends the child (a stopped child too) and reaps it: SIGTERM first when graceful,
  // so that it can clean up, and SIGKILL after a bound.
  void Stop(bool graceful = false) {
    if (pid_ <= 0) return;
    if (graceful) {
      kill(pid_, SIGTERM);
      kill(pid_, SIGCONT);
      for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  bool IsRunningState() const {
    const std::string stat = ReadText("/proc/" + std::to_string(pid_) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  }
  pid_t pid_ = -1;
};

// Xvfb on a display of its own and Praat with its own home folder.
class PraatSession {
 public:
  PraatSession() { Start(); }
  ~PraatSession() {
    praat_.Stop();
    xvfb_.Stop(/*graceful=*/true);
  }
  PraatSession(const PraatSession&) = delete;
  PraatSession& operator=(const PraatSession&) = delete;
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const fs::path& home() const { return home_; }
  // A scratch folder for the test's files.
  const fs::path& dir() const { return dir_; }
  const std::string& display() const { return display_; }
  Child& praat() { return praat_; }
  PraatLinkOptions LinkOptions() const {
    PraatLinkOptions options;
    options.home = home_;
    return options;
  }
  std::string Logs() const {
    return "Xvfb: " + ReadText(root_.path() / "xvfb.log") +
           "\npraat: " + ReadText(root_.path() / "praat.log");
  }

 private:
  void Start() {
    if (root_.path().empty()) return Fail("no temporary folder");
    home_ = root_.path() / "home";
    dir_ = root_.path() / "work";
    fs::create_directories(home_);
    fs::create_directories(dir_);
    const auto xvfb = FindOnPath("Xvfb");
    const auto praat = FindOnPath(praat_files::kProgram);
    if (!xvfb || !praat) return Fail("Xvfb or praat is not installed (scripts/install-deps.sh)");

    // Display numbers spread by process id, so that tests running side by side rarely
    // meet; a number that is taken makes Xvfb end at once, and the next one is tried.
    // -displayfd 1 writes the number to standard output once the server is ready.
    const fs::path displayFile = root_.path() / "xvfb.log";
    // Wide: Praat takes a few seconds to come up, more on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    for (int attempt = 0; display_.empty(); ++attempt) {
      if (attempt == 20) return Fail("Xvfb found no free display: " + ReadText(displayFile));
      const std::string number = std::to_string(100 + (getpid() * 7 + attempt) % 900);
      if (!xvfb_.Start({xvfb->string(), ":" + number, "-displayfd", "1", "-screen", "0",
                        "1600x1000x24", "-nolisten", "tcp", "-nolisten", "unix"},
                       {}, displayFile)) {
        return Fail("cannot start Xvfb");
      }
      for (;;) {
        const std::string text = ReadText(displayFile);
        if (text.rfind(number + "\n", 0) == 0) {
          display_ = ":" + number;
          break;
        }
        if (!xvfb_.Alive()) break;
        if (std::chrono::steady_clock::now() > deadline) {
          return Fail("Xvfb gave no display: " + text);
        }
        std::this_thread::sleep_for(20ms);
      }
      if (display_.empty()) xvfb_.Stop();
    }

    if (!praat_.Start({praat->string()}, {"HOME=" + home_.string(), "DISPLAY=" + display_},
                      root_.path() / "praat.log")) {
      return Fail("cannot start praat");
    }
    const fs::path pidFile = home_ / praat_files::kPrefsDir / praat_files::kPidFile;
    while (ReadPraatPid(pidFile) != praat_.pid() || !IsLivePraatProcess(praat_.pid())) {
      if (!praat_.Alive() || std::chrono::steady_clock::now() > deadline) {
        return Fail("praat wrote no pid file");
      }
      std::this_thread::sleep_for(20ms);
    }
  }
  void Fail(const std::string& why) { error_ = why; }

  TempFolder root_;
  fs::path home_, dir_;
  std::string display_;
  std::string error_;
  Child xvfb_;
  Child praat_;
};

// Runs a program of the test (espeak-ng, sox) and returns its message, empty when fine.
inline std::string RunTool(const std::string& name, const std::vector<std::string>& args,
                           const fs::path& dir) {
  const auto program = FindOnPath(name);
  if (!program) return name + " is not installed";
  ProcessRequest request;
  request.program = *program;
  request.arguments = args;
  request.workingDir = dir;
  request.timeout = 30s;
  return RunProcess(request).message;
}

// Speech from espeak-ng as 16 kHz mono 16-bit WAV at path; empty text when fine.
inline std::string MakeSpeech(const fs::path& path, const std::string& text) {
  const fs::path raw = path.parent_path() / "espeak-raw.wav";
  std::string error =
      RunTool("espeak-ng", {"-v", "en-us", "-s", "140", "-p", "50", "-w", raw.string(), text},
              path.parent_path());
  if (error.empty()) {
    error = RunTool("sox", {raw.string(), "-r", "16000", "-b", "16", "-c", "1", path.string()},
                    path.parent_path());
  }
  std::error_code ec;
  fs::remove(raw, ec);
  return error;
}

}  // namespace test_praat
