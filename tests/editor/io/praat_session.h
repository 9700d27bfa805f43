// Test fixture for the real Praat: a virtual X display (Xvfb, on a free display number)
// and a Praat whose HOME is a temporary folder, so that each test has its own message
// and pid files. Both programs end with the session object, also when a test fails;
// they are started with a parent-death signal, so they end even if the test crashes.
#pragma once

#include <signal.h>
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

#include "base/process.h"
#include "io/praat_files.h"
#include "io/praat_link.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace test_praat {

using namespace ::editor;
using namespace ::base;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using TempFolder = test_support::TempDir;
using test_support::Child;
inline std::string ReadText(const fs::path& path) { return test_support::ReadAll(path); }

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
