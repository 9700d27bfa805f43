/*
 * Covers the removal of accent commands that are too short or whose duration doesn't fit their
 * amplitude. The index test decides on a single command, DeleteAccent takes one out and passes on
 * its fixed bound, and the three passes combine these over the list of a Run. Passes are checked
 * by the start times that remain and by their log, whose command numbers refer to the list as
 * already shortened. PruneRun supplies the Run with captured streams.
 */
#include "extract/stages/pruning.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "support/capture.h"
#include "support/commands.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::Accent;
using testing::CapturedStream;
using ::testing::HasSubstr;

// Routes out and err into one stream and the log into another, so a single check on `out` shows
// that a pass wrote neither output nor errors.
struct PruneRun {
  PruneRun() {
    run.io.out = out.file();
    run.io.err = out.file();
    run.io.log = log.file();
    run.io.in = nullptr;
  }
  std::vector<float> T1s() const {
    std::vector<float> v;
    for (const AccentCommand& a : run.accents) v.push_back(a.T1);
    return v;
  }
  Run run;
  CapturedStream out, log;
};

TEST(IndexTest, JudgesAmplitudeAgainstDuration) {
  struct Case {
    const char* name;
    float T1, T2, Aa;
    int removed;
  };
  // The index is ln(duration in ms) / ln(1000 * |Aa|), with 10 ms per frame: 20 frames at 0.3 give
  // ln 200 / ln 300 = 0.929. The limit lies between 1.419 and 1.440. An amplitude of 0.001 makes
  // the divisor ln 1 = 0, and 0.0005 makes it negative, so a plain "index above the limit" would
  // let the latter through; it has to be removed as well, as does NaN.
  const Case cases[] = {
      {"200 ms, 0.3: index 0.929", 100, 120, 0.3f, 0},
      {"50 ms, 0.5: index 0.630", 100, 105, 0.5f, 0},
      {"1 s, 0.02: index 2.306", 100, 200, 0.02f, 1},
      {"100 ms, 0.001: index infinite", 100, 110, 0.001f, 1},
      {"negative amplitude judged by size", 100, 120, -0.3f, 0},
      {"zero duration", 100, 100, 0.3f, 1},
      {"zero amplitude", 100, 120, 0.0f, 1},
      {"negative duration: no index", 120, 100, 0.3f, 1},
      {"tiny amplitude, negative log", 100, 300, 0.0005f, 1},
      {"index 1.440", 100, 200, 0.121f, 1},
      {"index 1.419", 100, 200, 0.13f, 0},
      {"NaN amplitude", 100, 120, std::numeric_limits<float>::quiet_NaN(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IndexTest(c.T1, c.T2, c.Aa), c.removed);
  }
  EXPECT_NEAR(AccentIndex(100, 120, 0.3f), std::log(200.0) / std::log(300.0), 1e-6);
}

TEST(DeleteAccent, HandsOverTheBoundTheNeighbourLacks) {
  // Indices shift with each deletion: after command 1 is gone, index 2 means the one that started
  // at 130.
  std::vector<AccentCommand> acc = {Accent(10, 40, 0.3f), Accent(50, 80, 0.3f),
                                    Accent(90, 120, 0.3f), Accent(130, 160, 0.3f)};
  acc[1].T1free = 0;  // fixed T1 only: goes to the next command
  acc[1].T1min = 45.0f;
  acc[3].T2free = 0;  // fixed T2 only: goes to the previous command
  acc[3].T2max = 170.0f;
  DeleteAccent(acc, 1);
  ASSERT_EQ(acc.size(), 3u);
  // The neighbour takes over the flag and the limit, but its own T1 stays at 90.
  EXPECT_EQ(acc[1].T1, 90.0f);
  EXPECT_EQ(acc[1].T1free, 0);
  EXPECT_EQ(acc[1].T1min, 45.0f);
  DeleteAccent(acc, 2);
  ASSERT_EQ(acc.size(), 2u);
  EXPECT_EQ(acc[1].T2free, 0);
  EXPECT_EQ(acc[1].T2max, 170.0f);
  EXPECT_EQ(acc[0].T2free, 1);
  // Commands with both bounds fixed or both free hand nothing over; bad indices do nothing.
  acc[0].T1free = acc[0].T2free = 0;
  // The deleted command has both bounds fixed, so its neighbour keeps the T1min of 45 it received
  // earlier.
  DeleteAccent(acc, 0);
  EXPECT_EQ(acc[0].T1free, 0);
  EXPECT_EQ(acc[0].T1min, 45.0f);
  DeleteAccent(acc, 5);
  DeleteAccent(acc, -1);
  EXPECT_EQ(acc.size(), 1u);
}

TEST(DeleteShortAccents, RemovesRunsOfShortCommandsInOnePass) {
  PruneRun t;
  // Durations are 30, 5, 3, 5.5, 40 and 0 frames: 5 is removed and 5.5 stays. The two short
  // neighbours are both logged as command 1, because the second moves into the freed place; a scan
  // that stepped on after a deletion would miss it.
  t.run.accents = {Accent(10, 40, 0.3f),    Accent(50, 55, 0.3f),  Accent(60, 63, 0.3f),
                   Accent(70, 75.5f, 0.3f), Accent(80, 120, 0.3f), Accent(130, 130, 0.2f)};
  DeleteShortAccents(t.run);
  EXPECT_EQ(t.T1s(), (std::vector<float>{10, 70, 80}));
  const std::string log = t.log.Text();
  EXPECT_THAT(log, HasSubstr("deleting command 1, 5 remaining!\n"
                             "deleting command 1, 4 remaining!\n"
                             "deleting command 3, 3 remaining!\n"));
  EXPECT_THAT(log, HasSubstr("********************after delete*******************\n"
                             "Acc 0 Aa 0.300000 T1 10.000000 T2 40.000000 1 1 pol 1\n"));
  EXPECT_EQ(t.out.Text(), "");
}

TEST(PruneByIndex, RemovesImplausibleCommandsAndListsTheRest) {
  PruneRun t;
  // The first has index 2.306 and the third an infinite one. The last command is only 5 frames
  // long but stays, since this pass looks at the index alone.
  t.run.accents = {Accent(100, 200, 0.02f), Accent(210, 230, 0.3f), Accent(240, 250, 0.001f),
                   Accent(260, 265, 0.5f)};
  PruneByIndex(t.run);
  EXPECT_EQ(t.T1s(), (std::vector<float>{210, 260}));
  const std::string log = t.log.Text();
  EXPECT_THAT(log, HasSubstr("Index: 2.305865\ndeleting command 0, 3 remaining!\n"));
  EXPECT_THAT(log, HasSubstr("deleting command 1, 2 remaining!\n"));
  EXPECT_THAT(log, HasSubstr("Acc 0 Aa 0.300000 T1 210.000000 T2 230.000000 beta 0.200000\n"
                             "Acc 1 Aa 0.500000 T1 260.000000 T2 265.000000 beta 0.200000\n"));
}

TEST(PruneFinal, AlsoRemovesShortCommands) {
  PruneRun t;
  // The commands at 260 and 270 are short but strong: 5 frames at 0.5 give an index of 0.629,
  // which passes, so it is their length that removes them. The negative accent is judged by the
  // size of its amplitude and stays.
  t.run.accents = {Accent(210, 230, 0.3f), Accent(260, 265, 0.5f), Accent(270, 272, 0.6f),
                   Accent(300, 320, -0.3f)};
  PruneFinal(t.run);
  EXPECT_EQ(t.T1s(), (std::vector<float>{210, 300}));
  const std::string log = t.log.Text();
  EXPECT_THAT(log, HasSubstr("Acc 1 Aa 0.500000 T1 260.000000 T2 265.000000 beta 0.200000\n"
                             "Index: 0.629488\n"));
  EXPECT_THAT(log, HasSubstr("Index: 0.629488\ndeleting command 1, 3 remaining!\n"));
  EXPECT_THAT(log, HasSubstr("deleting command 1, 2 remaining!\n"));
}

}  // namespace
}  // namespace extract
