// The Praat link when the message file cannot be written because the disk is full, and
// when the pid file does not lead to a Praat that takes messages. None of these needs a
// real Praat: stand-ins are shell scripts called "praat".
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/process.h"
#include "io/praat_files.h"
#include "io/praat_link.h"
#include "support/temp_dir.h"
#include "support/write_failure.h"

namespace editor {

using base::ReapIfEnded;
using base::StartDetached;
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::FileSizeLimit;
using test_support::FolderNames;
using test_support::FullFolder;
using testing::ReadAll;

const std::string kOldScript = "#1\nselect all\n";
const std::string kLongLine = "Read from file... " + std::string(300, 'x') + ".wav";

std::string CannotCreate(const fs::path& message) {
  return "*Cannot create message file \"" + message.string() +
         "\" (no privilege to write to directory, or disk full).\n";
}

PraatLinkOptions Options(const fs::path& home, std::chrono::milliseconds answerTimeout = 15s) {
  PraatLinkOptions options;
  options.home = home;
  options.answerTimeout = answerTimeout;
  return options;
}

// Praat's folder in home with an earlier script in its message file.
fs::path PraatFolder(const fs::path& home) {
  const fs::path dir = home / praat_files::kPrefsDir;
  fs::create_directories(dir);
  std::ofstream(dir / praat_files::kMessageFile, std::ios::binary) << kOldScript;
  return dir;
}

// Praat would run the earlier script again if it got a half-written one or a signal.
void ExpectOldScriptKept(PraatLink& link, const fs::path& dir) {
  const std::vector<std::string> before = FolderNames(dir);
  EXPECT_EQ(link.WriteMessageFile(kLongLine), CannotCreate(link.MessagePath()));
  EXPECT_EQ(ReadAll(link.MessagePath().string()), kOldScript);
  EXPECT_EQ(FolderNames(dir), before) << "a temporary file was left";
}

TEST(PraatLinkFault, MessageFileUnderAFileSizeLimit) {
  testing::TempDir home;
  const fs::path dir = PraatFolder(home.path());
  PraatLink link(Options(home.path()));
  {
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.Active());
    ExpectOldScriptKept(link, dir);
  }
  EXPECT_EQ(link.WriteMessageFile(kLongLine), "");
  EXPECT_EQ(ReadAll(link.MessagePath().string()),
            "#" + std::to_string(getpid()) + "\n" + kLongLine);
}

TEST(PraatLinkFault, MessageFileOnAFullDisk) {
  FullFolder full;
  if (!full.Mounted()) GTEST_SKIP() << full.Reason();
  const fs::path dir = PraatFolder(full.Path());
  PraatLink link(Options(full.Path()));
  full.Fill();
  ExpectOldScriptKept(link, dir);
  full.Empty();
  EXPECT_EQ(link.WriteMessageFile(kLongLine), "");
}

// A stand-in for Praat: a script called "praat" that writes its pid file and then waits.
class FakePraat {
 public:
  // trap: what the script does on SIGUSR1 ("" for no handler: it would die of it).
  FakePraat(const fs::path& folder, const fs::path& praatDir, const std::string& trap) {
    const fs::path program = folder / praat_files::kProgram;
    std::ofstream(program) << "#!/bin/sh\n"
                           << (trap.empty() ? "" : "trap '" + trap + "' USR1\n") << "echo $$ > '"
                           << (praatDir / praat_files::kPidFile).string()
                           << "'\nwhile :; do sleep 0.05; done\n";
    fs::permissions(program, fs::perms::owner_all);
    pid_ = StartDetached(program).pid;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ReadPraatPid(praatDir / praat_files::kPidFile) != pid_ &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    // The handler is installed before the pid file is written; give the shell a moment.
    std::this_thread::sleep_for(100ms);
  }
  ~FakePraat() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    for (int i = 0; i < 200 && !ReapIfEnded(pid_); ++i) std::this_thread::sleep_for(10ms);
  }
  pid_t pid() const { return pid_; }
  bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0 && !ReapIfEnded(pid_); }

 private:
  pid_t pid_ = -1;
};

// A pid file that names no process, a process that is not Praat, or a Praat that does
// not take messages yet: Praat counts as not running, nothing is written or signalled.
TEST(PraatLinkFault, PidFileThatLeadsToNoReadyPraat) {
  testing::TempDir home;
  const fs::path dir = PraatFolder(home.path());
  const fs::path pidFile = dir / praat_files::kPidFile;
  struct Case {
    const char* name;
    std::string pidText;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not a number", "praat\n"},
      {"beyond the pid range", "99999999999999\n"},
      {"zero", "0\n"},
      {"a process that is not Praat", std::to_string(getpid()) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(pidFile, std::ios::binary | std::ios::trunc) << c.pidText;
    PraatLink link(Options(home.path()));
    EXPECT_FALSE(link.IsPraatRunning());
    EXPECT_FALSE(link.SendLine("select all"));
    EXPECT_EQ(link.status(), praat_status::kNotRunning);
    EXPECT_NE(link.FailureMessage().find("Praat is not running"), std::string::npos);
    EXPECT_EQ(ReadAll(link.MessagePath().string()), kOldScript);
  }
  {
    SCOPED_TRACE("a praat that does not catch SIGUSR1");
    FakePraat praat(home.path(), dir, "");
    ASSERT_GT(praat.pid(), 0);
    PraatLink link(Options(home.path()));
    EXPECT_FALSE(link.SendLine("select all"));
    EXPECT_EQ(link.status(), praat_status::kNotRunning);
    EXPECT_TRUE(praat.Alive()) << "it was signalled";
    EXPECT_EQ(ReadAll(link.MessagePath().string()), kOldScript);
  }
}

// A praat that takes the signal but never answers: the wait ends at its bound with a
// message naming the line; one that ends on the signal ends the wait at once.
TEST(PraatLinkFault, PraatThatNeverAnswersOrEndsOnTheMessage) {
  testing::TempDir home;
  const fs::path dir = PraatFolder(home.path());
  {
    FakePraat praat(home.path(), dir, ":");
    PraatLink link(Options(home.path(), 300ms));
    ASSERT_TRUE(link.IsPraatRunning());
    EXPECT_FALSE(link.SendLine("select all"));
    EXPECT_EQ(link.status(), praat_status::kReturnsError);
    EXPECT_NE(link.FailureMessage().find("\"select all\" within 0.3 s"), std::string::npos)
        << link.FailureMessage();
    EXPECT_TRUE(praat.Alive());
  }
  {
    FakePraat praat(home.path(), dir, "exit 3");
    // Only the watch on the stand-in's life can end this wait before the test times out.
    PraatLink link(Options(home.path(), 600s));
    ASSERT_TRUE(link.IsPraatRunning());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.SendLine("select all"));
    EXPECT_EQ(link.status(), praat_status::kEnded);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    EXPECT_FALSE(link.IsPraatRunning());
  }
}

}  // namespace
}  // namespace editor
