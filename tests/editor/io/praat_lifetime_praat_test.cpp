// Which Praat goes when the editor closes: the one its link started itself (also when it
// hangs), never one that was running before or that someone else started. Through the
// link, and through Pitchwright itself, which starts Praat for a recording without a
// Pitch file.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <optional>

#include "base/process.h"
#include "io/praat_files.h"
#include "io/praat_link.h"
#include "praat_session.h"
#include "support/scoped_env.h"

namespace {

using namespace editor;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_praat::PraatSession;
using test_praat::ReadText;

using test_support::ScopedEnv;

class NeverAsked : public PraatChooser {
 public:
  bool AskYesNo(const std::string& question) override {
    ADD_FAILURE() << "asked: " << question;
    return false;
  }
  fs::path ChooseProgram() override { return {}; }
};

// True when no process has the id any more (ended and reaped).
bool Gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

fs::path PidFileIn(const fs::path& home) {
  return home / praat_files::kPrefsDir / praat_files::kPidFile;
}

class PraatLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.ok()) << session.error() << "\n" << session.Logs();
    // A home without a Praat, for the Praat a link or the editor starts itself.
    home = session.dir() / "home2";
    fs::create_directories(home);
    display.emplace("DISPLAY", session.display());
  }
  PraatLinkOptions OwnHome() const {
    PraatLinkOptions options = session.LinkOptions();
    options.home = home;
    options.programDir = session.dir();  // no praat beside the "editor": the PATH's
    options.startTimeout = 90s;
    options.answerTimeout = 60s;
    return options;
  }
  // Starts the link's own Praat and returns its pid.
  pid_t StartOwnPraat(PraatLink& link) {
    NeverAsked never;
    EXPECT_TRUE(link.EnsurePraat(never)) << link.status();
    const pid_t pid = ReadPraatPid(PidFileIn(home));
    EXPECT_TRUE(IsLivePraatProcess(pid));
    return pid;
  }

  PraatSession session;
  fs::path home;
  std::optional<ScopedEnv> display;
};

TEST_F(PraatLifetimeTest, TheLinkEndsThePraatItStarted) {
  struct Case {
    const char* name;
    bool stopped;  // a hung Praat does not act on SIGTERM
  };
  for (const Case c : {Case{"running", false}, Case{"stopped", true}}) {
    SCOPED_TRACE(c.name);
    pid_t pid = -1;
    {
      PraatLink link(OwnHome());
      pid = StartOwnPraat(link);
      ASSERT_GT(pid, 0);
      if (c.stopped) {
        ASSERT_EQ(kill(pid, SIGSTOP), 0);
      }
    }
    EXPECT_TRUE(Gone(pid)) << "Praat " << pid << " outlived the link";
    if (!Gone(pid)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
}

TEST_F(PraatLifetimeTest, TheLinkLeavesAPraatThatWasRunning) {
  const pid_t praat = session.praat().pid();
  {
    PraatLink link(session.LinkOptions());
    NeverAsked never;
    ASSERT_TRUE(link.EnsurePraat(never)) << link.status();
    EXPECT_EQ(ReadPraatPid(link.PidPath()), praat);
    ASSERT_TRUE(link.SendLine("Create Sound from formula: \"s\", 1, 0, 0.1, 16000, \"0\""))
        << link.FailureMessage();
  }
  EXPECT_TRUE(session.praat().Alive());
  EXPECT_TRUE(IsLivePraatProcess(praat));
  PraatLink next(session.LinkOptions());
  EXPECT_TRUE(next.IsPraatRunning());
}

TEST_F(PraatLifetimeTest, TheLinkLeavesAPraatStartedByOthersAfterItsOwnEnded) {
  PraatLink link(OwnHome());
  const pid_t own = StartOwnPraat(link);
  ASSERT_GT(own, 0);
  // The user closes the link's Praat and starts another in the same home.
  kill(own, SIGKILL);
  for (int i = 0; i < 500 && IsLivePraatProcess(own); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(link.IsPraatRunning());
  // The pid file it left would make the new Praat refuse to start.
  fs::remove(PidFileIn(home));
  test_support::Child other;
  const auto praat = base::FindOnPath(praat_files::kProgram);
  ASSERT_TRUE(praat);
  ASSERT_TRUE(other.Start({praat->string()},
                          {"HOME=" + home.string(), "DISPLAY=" + session.display()},
                          session.dir() / "other-praat.log"));
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (ReadPraatPid(PidFileIn(home)) != other.pid() || !IsLivePraatProcess(other.pid())) {
    ASSERT_TRUE(other.Alive() && std::chrono::steady_clock::now() < deadline)
        << ReadText(session.dir() / "other-praat.log");
    std::this_thread::sleep_for(20ms);
  }
  NeverAsked never;
  ASSERT_TRUE(link.EnsurePraat(never)) << link.status();
  EXPECT_EQ(ReadPraatPid(PidFileIn(home)), other.pid()) << "no second Praat";
  link.EndStartedPraat();
  EXPECT_TRUE(other.Alive());
  EXPECT_TRUE(Gone(own));
}

// Pitchwright --snapshot of a recording without a Pitch file has Praat write one: the Praat
// it started itself is gone when it has ended, one that was running stays.
TEST_F(PraatLifetimeTest, PitchwrightEndsOnlyThePraatItStarted) {
  const fs::path editor = fs::path(BUILD_ROOT_DIR) / "editor" / "view" / "Pitchwright";
  // Builds without the editor (the sanitizer build) have no window to close.
  if (!fs::exists(editor)) GTEST_SKIP() << "the editor is not built: " << editor;
  ScopedEnv headless("QT_QPA_PLATFORM", "offscreen");
  struct Case {
    const char* name;
    bool praatRunning;
  };
  for (const Case c : {Case{"started by the editor", false}, Case{"running before", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path praatHome = c.praatRunning ? session.home() : home;
    const fs::path dir = session.dir() / (c.praatRunning ? "before" : "own");
    fs::create_directories(dir);
    const fs::path wav = dir / "take.wav";
    ASSERT_EQ(test_praat::MakeSpeech(wav, "Where were you a year ago?"), "");
    ScopedEnv homeEnv("HOME", praatHome.string());

    base::ProcessRequest request;
    request.program = editor;
    request.arguments = {wav.string(), "--snapshot", (dir / "window.png").string(), "--size",
                         "640x480"};
    request.workingDir = dir;
    request.outputPath = dir / "editor.log";
    const base::ProcessResult run = base::RunProcess(request);
    ASSERT_TRUE(run.ok()) << run.message << "\n" << ReadText(request.outputPath);
    ASSERT_TRUE(fs::exists(dir / "take.Pitch")) << "Praat wrote no Pitch file\n"
                                                << ReadText(request.outputPath);

    const pid_t listed = ReadPraatPid(PidFileIn(praatHome));
    if (c.praatRunning) {
      EXPECT_EQ(listed, session.praat().pid());
      EXPECT_TRUE(session.praat().Alive());
    } else {
      // The pid file may be gone with its Praat; if it is left, it names no live Praat.
      EXPECT_FALSE(listed > 0 && IsLivePraatProcess(listed)) << "Praat " << listed << " runs on";
      if (listed > 0 && !Gone(listed)) kill(listed, SIGKILL);
    }
  }
}

}  // namespace
