// Whole Conturon runs, from the contour to the final PAC file, on contours made from
// known commands and on speech contours (espeak-ng speech, Praat pitch).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "extract/pac_file.h"
#include "support/capture.h"
#include "support/commands.h"
#include "support/program_runner.h"
#include "support/synthetic_utterance.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using testing::CapturedIo;
using testing::CountOf;
using testing::FinalError;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramResult;
using testing::ReadText;
using testing::RunProgram;
using testing::TempDir;
using testing::Utterance;
using testing::WriteText;

// Each test builds a Folder, runs one of the two Conturon builds inside it as a separate process,
// and judges the run by what it leaves behind: the exit status, the printed text, the PAC file,
// the numbered table and the log. The working folder carries all state between steps, so files a
// run needs must be written before Run and output files read after it. The status is asserted
// before any output is examined, because a failed run makes the later checks meaningless.
const std::string kCurrent = std::string(BUILD_ROOT_DIR) + "/extract/Conturon";
const std::string kEarlier = std::string(BUILD_ROOT_DIR) + "/extract/Conturon-earlier";
const std::string kFilter = std::string(PROJECT_SOURCE_DIR) + "/extract/accent1Hz.fir";

// A working folder with the filter file and one contour named u.f0_ascii.
struct Folder {
  // The member dir is constructed before this body runs, so Path already points into the fresh
  // folder although dir is declared last.
  explicit Folder(const std::string& f0_ascii) {
    WriteText(Path("u.f0_ascii"), f0_ascii);
    fs::copy_file(kFilter, Path("accent1Hz.fir"));
  }
  std::string Path(const std::string& name) const { return dir.File(name); }
  // Taking args by value lets the contour name be put in front without changing the caller's list,
  // which matters for the shared kFullRun. The program starts in the folder, so bare names such as
  // u.f0_ascii resolve there.
  ProgramResult Run(const std::string& program, std::vector<std::string> args) const {
    args.insert(args.begin(), "u.f0_ascii");
    return RunProgram(program, args, dir.path().string());
  }
  std::string Log() const { return ReadText(Path("interpolation.txt")); }
  // Passes the base name without an extension and returns what ReadPac returns. The base frequency
  // and the captured messages are dropped, since the callers check the commands alone.
  int Commands(std::vector<PhraseCommand>& phr, std::vector<AccentCommand>& acc) const {
    CapturedIo cap;
    float ln_fb = 0.0f;
    return ReadPac(phr, acc, ln_fb, Path("u"), cap.io());
  }
  TempDir dir;
};

std::string SpeechContour(const std::string& name) {
  return ReadText(std::string(TEST_DATA_DIR) + "/extract/speech/" + name + ".f0_ascii");
}

// These follow the contour name. The second value is the exit point, which also names the table (4
// gives u.4.txt), the third is the optimizing threshold, and auto stands where a fixed base
// frequency could be given.
const std::vector<std::string> kFullRun = {"0", "4", "0.0001", "auto", "2"};

struct Contour {
  const char* name;
  std::string f0_ascii;
  double max_error;  // mean absolute log ratio of the final model on voiced frames
};

// The limits are log ratios: 0.02 is a mean deviation of about 2 percent in F0, and 0.03 about
// half a semitone (one semitone is 0.058). Speech gets the wider limit.
std::vector<Contour> Contours() {
  return {
      {"synthetic 4 s", Utterance().F0Ascii(), 0.02},
      {"synthetic 10 s", testing::LongUtterance(10).F0Ascii(), 0.02},
      {"speech en-fox", SpeechContour("en-fox"), 0.03},
      {"speech en-high", SpeechContour("en-high"), 0.03},
      {"speech de-nordwind", SpeechContour("de-nordwind"), 0.03},
      {"speech fr-short", SpeechContour("fr-short"), 0.03},
  };
}

TEST(FullRun, EndsWithAFittingModelInBothBuilds) {
  for (const Contour& c : Contours()) {
    for (const std::string& program : {kCurrent, kEarlier}) {
      SCOPED_TRACE(std::string(c.name) + " " + program);
      // A new folder for each pair of contour and build keeps one build from picking up files the
      // other wrote.
      Folder f(c.f0_ascii);
      const ProgramResult r = f.Run(program, kFullRun);
      ASSERT_EQ(r.status, 0) << r.err;
      const double e = FinalError(r.out);
      // The lower bound is needed because a negative value would pass the upper bound on its own.
      EXPECT_GE(e, 0.0) << r.out;
      EXPECT_LT(e, c.max_error);
      std::vector<PhraseCommand> phr;
      std::vector<AccentCommand> acc;
      EXPECT_GT(f.Commands(phr, acc), 0);
      EXPECT_FALSE(phr.empty());
      EXPECT_FALSE(acc.empty());
      for (const AccentCommand& a : acc) {
        // The earlier build rereads an amplitude of 0 as a negative command, which its
        // searches may then move below 0.
        if (program == kCurrent) {
          EXPECT_GE(a.Aa, 0.0f);
        }
        EXPECT_GT(a.T2 - a.T1, 4.0f);
      }
      // The threshold argument 0.0001 is printed with six decimals, and the spacing before the
      // colon differs between the two optimizing messages, so both are matched exactly.
      for (const char* fit : {"Optimizing accents, threshold : 0.000100 !\n",
                              "Optimizing phrases, threshold: 0.000100 !\n",
                              "Fitting to spline contour !\n", "Fitting to extracted contour !\n"})
        EXPECT_THAT(r.out, HasSubstr(fit));
      // The table has one line per frame, as the contour does, so equal newline counts mean no
      // frame was lost or added.
      EXPECT_EQ(CountOf(ReadText(f.Path("u.4.txt")), "\n"), CountOf(c.f0_ascii, "\n"));
    }
  }
}

// The synthetic commands are found again: every true accent overlaps a found one.
TEST(FullRun, FindsTheAccentsOfASyntheticContour) {
  const Utterance u = testing::LongUtterance(10);
  Folder f(u.F0Ascii());
  const ProgramResult r = f.Run(kCurrent, kFullRun);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<PhraseCommand> phr;
  std::vector<AccentCommand> acc;
  ASSERT_GT(f.Commands(phr, acc), 0);
  int found = 0;
  for (const AccentCommand& t : u.accents) {
    for (const AccentCommand& a : acc) {
      // Two spans overlap when each begins before the other ends. The comparison is strict: a true
      // accent 50 to 80 and a found one 80 to 100 only touch and do not count.
      if (a.T1 < t.T2 && t.T1 < a.T2) {
        ++found;
        // Stopping at the first match counts a true accent once at most, though one found accent
        // may serve several true ones.
        break;
      }
    }
  }
  // Eight in ten are enough. Integer division rounds the limit down: 10 true accents need 8
  // matches, 7 need 5.
  EXPECT_GE(found, static_cast<int>(u.accents.size()) * 8 / 10)
      << found << " of " << u.accents.size();
}

TEST(FullRun, ExitPointsStopAfterTheirStage) {
  struct Case {
    const char* exit;
    std::vector<std::string> present, absent;
  };
  // Each row names messages of stages up to the exit point and of stages after it, so a run that
  // stops too early or too late fails.
  const Case cases[] = {
      {"1", {}, {"Optimizing accents", "Fitting to spline"}},
      {"2", {"Optimizing accents", "Optimizing phrases"}, {"Fitting to spline"}},
      {"3", {"Fitting to spline contour"}, {"Fitting to extracted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit);
    Folder f(Utterance().F0Ascii());
    const ProgramResult r = f.Run(kCurrent, {"0", c.exit, "0.0001", "auto", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& s : c.present) EXPECT_THAT(r.out, HasSubstr(s));
    for (const std::string& s : c.absent) EXPECT_THAT(r.out, Not(HasSubstr(s)));
    // Early exits go straight to the table: the PAC file is not read back.
    EXPECT_THAT(r.out, Not(HasSubstr("input pac:")));
    EXPECT_TRUE(fs::exists(f.Path(std::string("u.") + c.exit + ".txt")));
    std::vector<PhraseCommand> phr;
    std::vector<AccentCommand> acc;
    EXPECT_GT(f.Commands(phr, acc), 0);
  }
  Folder f(Utterance().F0Ascii());
  ASSERT_EQ(f.Run(kCurrent, {"0", "2", "0.0001", "auto", "2"}).status, 0);
  // Both constants are per frame. At 100 frames per second, 0.2 is a beta of 20/s and 0.02 an
  // alpha of 2/s.
  EXPECT_THAT(f.Log(), HasSubstr("Mean beta 0.200000, mean alpha 0.020000\n"));
  EXPECT_THAT(f.Log(), HasSubstr("delta f "));
}

// The earlier build reads its PAC file at steps 15, 16 and 17 of a full run.
TEST(FullRun, EarlierBuildReadsThePacFileThreeTimes) {
  Folder f(Utterance().F0Ascii());
  // Both builds work in the same folder one after the other, but the counts below come from each
  // run's own printed output.
  const ProgramResult current = f.Run(kCurrent, kFullRun);
  const ProgramResult earlier = f.Run(kEarlier, kFullRun);
  ASSERT_EQ(current.status, 0);
  ASSERT_EQ(earlier.status, 0);
  EXPECT_EQ(CountOf(current.out, "input pac: "), 1);
  EXPECT_EQ(CountOf(earlier.out, "input pac: "), 3);
}

TEST(FullRun, LabelsGoToTheSyllableTable) {
  const Utterance u;
  Folder f(u.F0Ascii());
  // Existing content shows whether the run appends to the table or replaces it.
  WriteText(f.Path("syl_data.dat"), "earlier line\n");
  WriteText(f.Path("u.lab"),
            "separator ;\nfields 1\n#\n0.300000 26 #\n0.800000 26 ka1\n1.300000 26 ta\n"
            "1.700000 26 #\n2.400000 26 mo3\n2.900000 26 ri\n3.700000 26 su\n4.000000 26 #\n");
  const ProgramResult r = f.Run(kCurrent, {"0", "4", "0.0001", "auto", "2", "lab"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("5 syllables\n"));
  // A label line holds the end time of its segment, so the onset is the time on the line before:
  // mo3 runs from 1.7 to 2.4, 0.7 s. The trailing digit is printed apart as 3. The # entries are
  // not counted, which leaves five syllables.
  EXPECT_THAT(r.out, HasSubstr("on 1.700000 off 2.400000 dur 0.700000 mo3 3\n"));
  const std::string table = ReadText(f.Path("syl_data.dat"));
  ASSERT_EQ(table.rfind("earlier line\n", 0), 0u);
  // The segment ka1 begins where the first # ends, at 0.3 s, which is frame 30. The label keeps
  // its digit here.
  EXPECT_GT(CountOf(table, "u\tka1\t30.0000"), 0) << table;
  // Every line has eleven fields.
  std::istringstream lines(table.substr(13));
  // Reading starts after the 13 characters of the line written beforehand, which has no tabs and
  // would fail the count.
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(CountOf(line, "\t"), 10) << line;

  // A missing label file costs nothing but its message; the table gets no lines.
  Folder g(u.F0Ascii());
  const ProgramResult m = g.Run(kCurrent, {"0", "4", "0.0001", "auto", "2", "lab"});
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_THAT(m.out, HasSubstr("File u.lab could not be opened\n"));
  // Existence and content are checked separately, so an empty text can only mean that the file was
  // created and left empty.
  EXPECT_TRUE(fs::exists(g.Path("syl_data.dat")));
  EXPECT_EQ(ReadText(g.Path("syl_data.dat")), "");
}

}  // namespace
}  // namespace extract
