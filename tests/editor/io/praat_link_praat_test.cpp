// The Praat link against the real Praat under a virtual display: the Pitch request, the
// resynthesis, and Praat failing in every way the editor meets (killed, stopped, a
// message file that cannot be written, a failing line, no Praat at all).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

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

struct PitchFrame {
  double timeS;
  double f0Hz;  // 0 when unvoiced
};

// The first candidate of every frame of a Praat Pitch text file.
std::vector<PitchFrame> ReadPitchFrames(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  double x1 = 0, dx = 0;
  std::vector<PitchFrame> frames;
  bool inFirstCandidate = false;
  while (std::getline(in, line)) {
    std::sscanf(line.c_str(), " x1 = %lf", &x1);
    std::sscanf(line.c_str(), " dx = %lf", &dx);
    if (line.find("frames [") != std::string::npos) inFirstCandidate = false;
    if (line.find("candidates [1]:") != std::string::npos) inFirstCandidate = true;
    double f = 0;
    if (inFirstCandidate && std::sscanf(line.c_str(), " frequency = %lf", &f) == 1) {
      frames.push_back({x1 + dx * static_cast<double>(frames.size()), f});
      inFirstCandidate = false;
    }
  }
  return frames;
}

// Sample count and rate of a PCM WAV file, from its "fmt " and "data" chunks.
struct WavLength {
  uint32_t rate = 0;
  uint32_t samples = 0;
  double seconds() const { return rate ? static_cast<double>(samples) / rate : 0; }
};
WavLength ReadWavLength(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char riff[12];
  WavLength length;
  if (!in.read(riff, 12)) return length;
  uint16_t channels = 1, bits = 16;
  char id[4];
  uint32_t size = 0;
  while (in.read(id, 4) && in.read(reinterpret_cast<char*>(&size), 4)) {
    if (std::string(id, 4) == "fmt ") {
      std::vector<char> fmt(size);
      in.read(fmt.data(), size);
      std::memcpy(&channels, fmt.data() + 2, 2);
      std::memcpy(&length.rate, fmt.data() + 4, 4);
      std::memcpy(&bits, fmt.data() + 14, 2);
    } else if (std::string(id, 4) == "data") {
      length.samples = size / (channels * (bits / 8));
      break;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return length;
}

// A PitchTier text file with a value every 10 ms from target(t).
template <typename F>
void WriteTier(const fs::path& path, double xmax, F target) {
  std::ofstream out(path);
  const int n = static_cast<int>(xmax / 0.01);
  out << "File type = \"ooTextFile\"\nObject class = \"PitchTier\"\n\n";
  char line[128];
  std::snprintf(line, sizeof line, "xmin = %.16f \nxmax = %.16f \npoints: size = %d \n", 0.0, xmax,
                n);
  out << line;
  for (int k = 1; k <= n; ++k) {
    const double t = (k - 1) * xmax / n;
    std::snprintf(line, sizeof line, "points [%d]:\n    time = %.16f \n    value = %.16f \n", k, t,
                  target(t));
    out << line;
  }
}

class PraatLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.ok()) << session.error() << "\n" << session.Logs();
    wav = session.dir() / "take one.wav";
    ASSERT_EQ(test_praat::MakeSpeech(wav, "Where were you a year ago? We were away."), "");
  }
  // Lines that must succeed get a wide bound, so that a busy machine does not fail them.
  PraatLink Link(std::chrono::milliseconds timeout = 60s) {
    PraatLinkOptions options = session.LinkOptions();
    options.answerTimeout = timeout;
    return PraatLink(options);
  }

  PraatSession session;
  fs::path wav;
};

TEST_F(PraatLinkTest, RequestPitchMakesPraatWriteThePitchFile) {
  PraatLink link = Link();
  ASSERT_TRUE(link.IsPraatRunning());
  ASSERT_TRUE(link.RequestPitch(wav)) << link.FailureMessage() << "\n" << session.Logs();

  const fs::path pitch = session.dir() / "take one.Pitch";
  const auto frames = ReadPitchFrames(pitch);
  const double seconds = ReadWavLength(wav).seconds();
  // One frame per 10 ms; Praat leaves out the half window at each end.
  EXPECT_NEAR(frames.size(), seconds / 0.01, 6) << ReadText(pitch).substr(0, 300);
  int voiced = 0;
  for (const auto& f : frames) {
    if (f.f0Hz > 0) {
      ++voiced;
      EXPECT_GE(f.f0Hz, 80);
      EXPECT_LE(f.f0Hz, 400);
    }
  }
  EXPECT_GT(voiced, static_cast<int>(frames.size()) / 3);
  EXPECT_TRUE(link.objectsLeft());
  // The paths reach Praat as data, through files of the link's own folder.
  const std::string data = link.DataDir().string();
  EXPECT_EQ(link.lastScript(),
            (std::vector<std::string>{"Read from file: readFile$ (\"" + data + "/wav\")",
                                      "To Pitch... 0.010000 80 400", "Smooth... 10",
                                      "Save as text file: readFile$ (\"" + data + "/pitch\")"}));
  EXPECT_EQ(ReadText(data + "/wav"), wav.string());
  EXPECT_EQ(ReadText(data + "/pitch"), pitch.string());

  // The second recording first removes the objects of the first.
  const fs::path second = session.dir() / "second.wav";
  ASSERT_EQ(test_praat::MakeSpeech(second, "Hello there."), "");
  ASSERT_TRUE(link.RequestPitch(second)) << link.FailureMessage();
  EXPECT_TRUE(fs::exists(session.dir() / "second.Pitch"));
  ASSERT_EQ(link.lastScript().size(), 6u);
  EXPECT_EQ(link.lastScript()[0], "select all");
  EXPECT_EQ(link.lastScript()[1], "Remove");
  EXPECT_EQ(
      ReadText(link.MessagePath()),
      "#" + std::to_string(getpid()) + "\nSave as text file: readFile$ (\"" + data + "/pitch\")");
  EXPECT_EQ(ReadText(data + "/pitch"), (session.dir() / "second.Pitch").string());
}

TEST_F(PraatLinkTest, ResynthesisFollowsThePitchTier) {
  PraatLink link = Link();
  ASSERT_TRUE(link.RequestPitch(wav)) << link.FailureMessage();
  const double seconds = ReadWavLength(wav).seconds();
  // A rise and fall well inside the speaker's range, like a model contour.
  const auto target = [&](double t) {
    return 110.0 + 50.0 * std::sin(3.14159265358979 * t / seconds);
  };
  const fs::path tier = session.dir() / "take one.PitchTier";
  WriteTier(tier, seconds, target);

  ResynthesisFiles files{wav, session.dir() / "take one.Pitch", tier,
                         session.dir() / "Syn_take one.Wav"};
  ASSERT_TRUE(link.RequestResynthesis(files)) << link.FailureMessage() << "\n" << session.Logs();
  // Twelve lines, after the removal of the Pitch request's objects.
  EXPECT_EQ(link.lastScript().size(), 14u);
  const WavLength in = ReadWavLength(wav), out = ReadWavLength(files.outputPath);
  EXPECT_EQ(out.rate, in.rate);
  EXPECT_EQ(out.samples, in.samples);

  // Praat's own pitch of the result against the target. PSOLA places each period at the
  // target, and Praat's tracker resolves a period to well under 1 %, so voiced frames
  // land within a few tenths of a per cent (0.4 % at worst on this machine). The bounds
  // leave room for frames at voicing edges and for other espeak-ng voices: the median
  // within 1 % and 95 % of the voiced frames within 3 % (half a semitone).
  ASSERT_TRUE(link.RequestPitch(files.outputPath)) << link.FailureMessage();
  const auto frames = ReadPitchFrames(session.dir() / "Syn_take one.Pitch");
  int voiced = 0, close = 0;
  std::vector<double> errors;
  for (const auto& f : frames) {
    if (f.f0Hz <= 0) continue;
    ++voiced;
    const double error = std::abs(f.f0Hz / target(f.timeS) - 1.0);
    errors.push_back(error);
    if (error < 0.03) ++close;
  }
  ASSERT_GT(voiced, static_cast<int>(frames.size()) / 3);
  std::sort(errors.begin(), errors.end());
  const double median = errors[errors.size() / 2];
  EXPECT_LT(median, 0.01) << "voiced " << voiced << ", within 3 %: " << close;
  EXPECT_GE(close, voiced * 95 / 100) << "median error " << median << ", worst " << errors.back();
}

TEST_F(PraatLinkTest, AFailingLineTimesOutAndTheNextScriptRuns) {
  PraatLink link = Link(5s);
  ResynthesisFiles files{wav, session.dir() / "missing.Pitch", session.dir() / "missing.PitchTier",
                         session.dir() / "Syn_take one.Wav"};
  EXPECT_FALSE(link.RequestResynthesis(files));
  EXPECT_EQ(link.status(), praat_status::kReturnsError);
  // The script stops at the line that failed: nothing is built on a missing object.
  const std::string data = link.DataDir().string();
  EXPECT_EQ(link.lastLine(), "Read from file: readFile$ (\"" + data + "/pitch\")\nwriteFile: \"" +
                                 data + "/pitch.id\", selected ()");
  EXPECT_FALSE(fs::exists(files.outputPath));
  EXPECT_NE(link.FailureMessage().find("within 5 s"), std::string::npos) << link.FailureMessage();

  // Praat shows its error window and stays usable.
  PraatLink next = Link();
  EXPECT_TRUE(next.RequestPitch(wav)) << next.FailureMessage();
  EXPECT_TRUE(fs::exists(session.dir() / "take one.Pitch"));
}

TEST_F(PraatLinkTest, AStoppedPraatTimesOut) {
  PraatLink link = Link(1s);
  ASSERT_EQ(kill(session.praat().pid(), SIGSTOP), 0);
  EXPECT_FALSE(link.RequestPitch(wav));
  EXPECT_EQ(link.status(), praat_status::kReturnsError);
  EXPECT_EQ(link.lastLine(), "Read from file: readFile$ (\"" + link.DataDir().string() + "/wav\")");
  EXPECT_FALSE(fs::exists(session.dir() / "take one.Pitch"));
  kill(session.praat().pid(), SIGCONT);
}

TEST_F(PraatLinkTest, APraatKilledMidScriptEndsTheWait) {
  // A long bound: only the watch on Praat's life can end this wait early.
  PraatLink link = Link(300s);
  const pid_t pid = session.praat().pid();
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  std::thread killer([pid] {
    std::this_thread::sleep_for(300ms);
    kill(pid, SIGKILL);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link.SendLine("Read from file... " + wav.string()));
  killer.join();
  EXPECT_EQ(link.status(), praat_status::kEnded);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
  EXPECT_NE(link.FailureMessage().find("ended"), std::string::npos);

  // The pid file now names a dead process: Praat counts as not running.
  EXPECT_FALSE(link.IsPraatRunning());
  EXPECT_FALSE(link.RequestPitch(wav));
  EXPECT_EQ(link.status(), praat_status::kNotRunning);
}

TEST_F(PraatLinkTest, AMessageFileThatCannotBeWrittenIsReportedAndNothingIsSent) {
  PraatLink link = Link();
  const fs::path message = link.MessagePath();
  // Praat runs the old message file when signalled; it must not run again.
  ASSERT_TRUE(link.SendLine("Create Sound from formula... marker 1 0 0.1 16000 0"));
  fs::remove(message);
  fs::create_directory(message);  // a folder where the file should be
  EXPECT_FALSE(link.RequestPitch(wav));
  EXPECT_EQ(link.status(), "*Cannot create message file \"" + message.string() +
                               "\" (no privilege to write to directory, or disk full).\n");
  EXPECT_FALSE(fs::exists(session.dir() / "take one.Pitch"));

  // No Praat folder at all (so no Praat either): nothing is written, and the folder is
  // not created.
  PraatLinkOptions options = session.LinkOptions();
  options.home = session.dir();
  PraatLink elsewhere(options);
  EXPECT_FALSE(elsewhere.SendLine("select all"));
  EXPECT_EQ(elsewhere.status(), praat_status::kNotRunning);
  EXPECT_FALSE(fs::exists(session.dir() / praat_files::kPrefsDir));
  EXPECT_EQ(elsewhere.WriteMessageFile("select all").rfind("*Cannot create message file", 0), 0u);
  EXPECT_FALSE(fs::exists(session.dir() / praat_files::kPrefsDir));
}

TEST_F(PraatLinkTest, PathsAreCheckedBeforeAnythingIsSent) {
  PraatLink link = Link();
  const fs::path injected = session.dir() / "x.wav\nRemove";
  EXPECT_FALSE(link.RequestPitch(injected));
  EXPECT_NE(link.status().find("line break"), std::string::npos) << link.status();
  EXPECT_FALSE(fs::exists(link.MessagePath()));

  // A path with a single quote, blanks and brackets is fine, and the objects are found
  // under the names Praat gives them.
  const fs::path odd = session.dir() / "it's (take 2).wav";
  fs::copy_file(wav, odd);
  ASSERT_TRUE(link.RequestPitch(odd)) << link.FailureMessage();
  const fs::path tier = session.dir() / "it's (take 2).PitchTier";
  WriteTier(tier, ReadWavLength(odd).seconds(), [](double) { return 120.0; });
  ResynthesisFiles files{odd, session.dir() / "it's (take 2).Pitch", tier,
                         session.dir() / "Syn_it's (take 2).Wav"};
  EXPECT_TRUE(link.RequestResynthesis(files)) << link.FailureMessage();
  EXPECT_EQ(ReadWavLength(files.outputPath).samples, ReadWavLength(odd).samples);
}

class FakeChooser : public PraatChooser {
 public:
  bool AskYesNo(const std::string& question) override {
    questions.push_back(question);
    return answerYes;
  }
  fs::path ChooseProgram() override {
    ++chosen;
    return program;
  }
  bool answerYes = false;
  fs::path program;
  std::vector<std::string> questions;
  int chosen = 0;
};

using test_support::ScopedEnv;

TEST_F(PraatLinkTest, EnsurePraatStartsPraatOrAsks) {
  // A home without a Praat: EnsurePraat must start one that writes its pid file there.
  const fs::path home = session.dir() / "home2";
  fs::create_directories(home);
  PraatLinkOptions options = session.LinkOptions();
  options.home = home;
  options.programDir = session.dir();  // no praat beside the "editor"
  options.startTimeout = 90s;
  {
    // No display: Praat could not show its window, so nothing is started or asked.
    ScopedEnv noDisplay("DISPLAY", "");
    ScopedEnv noWayland("WAYLAND_DISPLAY", "");
    FakeChooser asked;
    PraatLink link(options);
    EXPECT_FALSE(link.EnsurePraat(asked));
    EXPECT_TRUE(asked.questions.empty());
    EXPECT_EQ(link.status(), praat_status::kNoDisplay);
  }
  ScopedEnv display("DISPLAY", session.display());

  {
    ScopedEnv path("PATH", "/nonexistent");
    FakeChooser no;
    PraatLink link(options);
    EXPECT_FALSE(link.EnsurePraat(no));
    EXPECT_EQ(no.questions, std::vector<std::string>{praat_status::kAskToRun});
    EXPECT_EQ(no.chosen, 0);
    EXPECT_FALSE(link.IsPraatRunning());

    FakeChooser cancelled;
    cancelled.answerYes = true;
    EXPECT_FALSE(link.EnsurePraat(cancelled));
    EXPECT_EQ(cancelled.chosen, 1);
  }

  FakeChooser never;  // praat is on the PATH: no question
  PraatLink link(options);
  ASSERT_TRUE(link.EnsurePraat(never)) << link.status();
  EXPECT_TRUE(never.questions.empty());
  const pid_t pid = ReadPraatPid(home / praat_files::kPrefsDir / praat_files::kPidFile);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(link.RequestPitch(wav)) << link.FailureMessage();
  // Running already: nothing more is started.
  EXPECT_TRUE(link.EnsurePraat(never));
  EXPECT_EQ(ReadPraatPid(home / praat_files::kPrefsDir / praat_files::kPidFile), pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_FALSE(link.IsPraatRunning());

  // Praat is started anew beside the pid file the killed one left, and the new Praat
  // has no objects to remove: its first script does not try.
  ASSERT_TRUE(link.EnsurePraat(never)) << link.status();
  const pid_t again = ReadPraatPid(home / praat_files::kPrefsDir / praat_files::kPidFile);
  EXPECT_NE(again, pid);
  EXPECT_TRUE(link.RequestPitch(wav)) << link.FailureMessage();
  EXPECT_EQ(link.lastScript().size(), 4u);
  kill(again, SIGKILL);
  waitpid(again, nullptr, 0);
}

}  // namespace
