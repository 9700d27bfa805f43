/*
 * Tests how a first list of accent commands is made from the hfc contour and then corrected:
 * commands open and close at strict minima or near the steepest points of long slopes, are kept
 * out of pauses, get amplitudes, and are trimmed or deleted. The inputs are small synthetic
 * contours and command lists, so the expected frames follow by simple arithmetic. The functions
 * under test change a run or a list in place, which is why the table-driven tests build a fresh
 * one for each case. Console and log text are compared in full, so a change of wording or order
 * fails here too. The derivative tests also depend on BuildHfcSegments, because RunFromSlopes
 * fills the segments with it.
 */
#include "extract/stages/accent_init.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/commands.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::Accent;
using testing::CapturedIo;
using testing::OneMinimumRun;

// Gives the T1 and T2 pairs of a list as text, so that a failed count check shows which commands
// were found.
std::string Listing(const std::vector<AccentCommand>& accents) {
  std::string s;
  for (const AccentCommand& a : accents) {
    s += "[" + std::to_string(a.T1) + " " + std::to_string(a.T2) + "] ";
  }
  return s;
}

// A run whose hfc follows the given differences from n_f0_start on (constant before),
// with d_hfc and the segments formed from it.
extract::Run RunFromSlopes(const std::vector<float>& d, int n_frames, int start, int stop) {
  extract::Run run;
  run.n_frames = n_frames;
  run.n_f0_start = start;
  run.n_f0_stop = stop;
  run.hfc.assign(n_frames, 1.0f);
  // Entry i of d is the step from frame start + i to the next, so it ends up in d_hfc[start + i].
  // Steps past the end of d rise by 0.01, which closes a final fall with a minimum unless d
  // reaches beyond stop.
  for (int k = start; k + 1 < n_frames; ++k) {
    const size_t i = static_cast<size_t>(k - start);
    run.hfc[k + 1] = run.hfc[k] + (i < d.size() ? d[i] : 0.01f);
  }
  run.d_hfc.assign(n_frames, 0.0f);
  // Taken from the summed contour, not copied from d, so that d_hfc agrees with hfc after float
  // rounding. The last frame has no successor and keeps 0.
  for (int k = 0; k + 1 < n_frames; ++k) run.d_hfc[k] = run.hfc[k + 1] - run.hfc[k];
  run.segments = BuildHfcSegments(run.d_hfc, start, stop);
  return run;
}

// n frames of the given slope, the one at index peak steeper.
std::vector<float> Ramp(int n, float slope, int peak = -1) {
  std::vector<float> d(n, slope);
  // The doubled step gives the segment one clear steepest frame. A peak of -1 leaves the slope
  // even; otherwise peak must be below n.
  if (peak >= 0) d[peak] = 2.0f * slope;
  return d;
}

std::vector<float> Join(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The window reaches 15 frames to each side of k but is cut to n_f0_start - 5 (included) and
// n_f0_stop + 5 (excluded), here 15 .. 84. For k = 23 the uncut window would begin at 8, so only
// the cut keeps the lower value at 14 out. An equal value inside the window is enough to make the
// minimum not strict.
TEST(IsStrictMinimum, ComparesWithTheClippedWindow) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> values;  // frames set on a level of 1.0
    int k;
    bool strict;
  };
  // n_frames 100, analysed stretch 20 .. 80, half 15.
  const Case cases[] = {
      {"alone", {{50, 0.5f}}, 50, true},
      {"equal minimum 10 frames on", {{50, 0.5f}, {60, 0.5f}}, 50, false},
      {"equal minimum 16 frames on", {{50, 0.5f}, {66, 0.5f}}, 50, true},
      {"lower value before n_f0_start - 5", {{23, 0.5f}, {14, 0.1f}}, 23, true},
      {"lower value at n_f0_start - 5", {{23, 0.5f}, {15, 0.1f}}, 23, false},
      {"lower value at n_f0_stop + 5", {{78, 0.5f}, {85, 0.1f}}, 78, true},
      {"lower value at n_f0_stop + 4", {{78, 0.5f}, {84, 0.1f}}, 78, false},
      {"level ground", {}, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> v(100, 1.0f);
    for (auto [k, value] : c.values) v[k] = value;
    EXPECT_EQ(IsStrictMinimum(v, 20, 80, 100, 15, c.k), c.strict);
  }
  // The last frame never enters the window; an empty window is a minimum.
  std::vector<float> v(30, 1.0f);
  v[28] = 0.5f;
  v[29] = 0.1f;
  // Here n_f0_stop + 5 is 34, past the 30 frames, so the limit of the frame count decides: the 0.1
  // at frame 29 does not count against frame 28.
  EXPECT_TRUE(IsStrictMinimum(v, 0, 29, 30, 15, 28));
  EXPECT_TRUE(IsStrictMinimum(v, 10, 10, 30, 0, 29));
}

// Three minima give two commands: each minimum closes the command before it and opens another, and
// the one opened at 150 is dropped. The last command kept then ends at 180, the value of
// n_f0_stop, although the console reported its end at 150.
TEST(ScanMinima, OpensACommandAtEachStrictMinimumButTheLast) {
  extract::Run run;
  run.n_frames = 200;
  run.n_f0_start = 20;
  run.n_f0_stop = 180;
  run.tp_frames = 50.0f;
  run.alpha_f = 0.02f;
  run.hfc.resize(200);
  run.lfc.resize(200);
  for (int k = 0; k < 200; ++k) {
    // Minima at 50, 100 and 150; lfc rises throughout.
    run.hfc[k] = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * (k - 50) / 50.0f);
    run.lfc[k] = 4.0f + 0.001f * k;
  }
  CapturedIo cap;
  run.io = cap.io();
  ScanMinima(run);
  EXPECT_EQ(cap.out.Text(),
            "Found minimum! at 50 acc_cnt 0\n"
            "Found minimum! at 100 acc_cnt 1\n"
            "Found end of new acc cmd at 100.000000 acc_cnt 1\n"
            "Found minimum! at 150 acc_cnt 2\n"
            "Found end of new acc cmd at 150.000000 acc_cnt 2\n");
  EXPECT_EQ(cap.log.Text(),
            "Positive only accent commands based on minimum criterion\n"
            "0 T1 50.000000 T2 100.000000\n"
            "1 T1 100.000000 T2 180.000000\n");
  ASSERT_EQ(run.accents.size(), 2u);
  EXPECT_EQ(run.accents[0].pol, 1);
  EXPECT_FLOAT_EQ(run.accents[0].beta, 0.2f);
  // The test fills only hfc and lfc, so the differences checked here come from the scan itself.
  EXPECT_FLOAT_EQ(run.d_hfc[50], run.hfc[51] - run.hfc[50]);
  EXPECT_FLOAT_EQ(run.d_lfc[181], 0.0f);  // beyond the scan
  // No lfc minimum: the default phrase command, 1/alpha before the onset.
  ASSERT_EQ(run.phrases.size(), 1u);
  // 1 / 0.02 is 50 frames, and 20 - 50 gives -30, so a phrase command may begin before frame 0.
  // Its end is the last frame, 199.
  EXPECT_FLOAT_EQ(run.phrases[0].T0, -30.0f);
  EXPECT_FLOAT_EQ(run.phrases[0].T0e, 199.0f);
  EXPECT_FLOAT_EQ(run.phrases[0].alpha, 0.02f);
}

// The minimum at 40 opens a command that no second minimum closes, so it is dropped. The heading
// is logged even though no command follows it.
TEST(ScanMinima, ASingleMinimumLeavesNoCommand) {
  extract::Run run = OneMinimumRun();
  CapturedIo cap;
  run.io = cap.io();
  ScanMinima(run);
  EXPECT_EQ(cap.out.Text(), "Found minimum! at 40 acc_cnt 0\n");
  EXPECT_TRUE(run.accents.empty());
  EXPECT_EQ(cap.log.Text(), "Positive only accent commands based on minimum criterion\n");
}

// The last rise runs from frame 28 up to the stop at 45 without a turning point, so it gives no
// segment. Ends are inclusive: 10 .. 17 has length 8. With an even slope the first frame counts as
// the peak, as in the first segment; the rise from 18 has its steepest step at 18 + 3 = 21.
TEST(BuildHfcSegments, SplitsAtTheTurningPointsAndDropsTheOpenStretch) {
  // From frame 10: 8 falling, 6 rising (steepest at 14 + 3), 4 falling, then rising on.
  const std::vector<float> d =
      Join({Ramp(8, -0.01f), Ramp(6, 0.02f, 3), Ramp(4, -0.01f, 0), Ramp(20, 0.01f)});
  std::vector<float> d_hfc(60, 0.0f);
  std::copy(d.begin(), d.end(), d_hfc.begin() + 10);
  const auto s = BuildHfcSegments(d_hfc, 10, 45);
  ASSERT_EQ(s.size(), 3u);
  struct Expected {
    int start, end, pol, peak_frame, length;
  };
  const Expected expected[] = {{10, 17, -1, 10, 8}, {18, 23, 1, 21, 6}, {24, 27, -1, 24, 4}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    EXPECT_EQ(s[i].start, expected[i].start);
    EXPECT_EQ(s[i].end, expected[i].end);
    EXPECT_EQ(s[i].pol, expected[i].pol);
    EXPECT_EQ(s[i].peak_frame, expected[i].peak_frame);
    EXPECT_EQ(s[i].length, expected[i].length);
  }
  EXPECT_NEAR(s[1].peak, 0.04f, 1e-5);
}

TEST(DerivativeCriterion, OpensOnLongRisesAndClosesOnLongFallsIntoAMinimum) {
  struct Case {
    const char* name;
    std::vector<float> d;  // from n_f0_start = 30; after it the contour rises
    std::vector<std::pair<float, float>> commands;
  };
  // Both ends lie 5 frames before the steepest frame of their segment: the rise steepest at 35
  // gives T1 30, the fall steepest at 49 gives T2 44. In the short fall case the 5 falling frames
  // from 39 are passed over, and the long fall from 54, steepest at 74, closes at 69. In the last
  // case the opening fall of 12 frames is taken as the end of a command already under way: it runs
  // from 30 - 5 = 25 to 36 - 5 = 31, and the rise steepest at 42 opens the next at 37.
  const Case cases[] = {
      {"rise of 5 frames opens nothing",
       Join({Ramp(3, -0.01f), Ramp(5, 0.02f, 2), Ramp(40, -0.01f, 10)}),
       {}},
      // Rise 33 .. 38 steepest at 35, fall 39 .. 78 steepest at 49, minimum at 79.
      {"rise of 6 frames opens a command",
       Join({Ramp(3, -0.01f), Ramp(6, 0.02f, 2), Ramp(40, -0.01f, 10)}),
       {{30, 44}}},
      {"a short fall does not close it",
       Join({Ramp(3, -0.01f), Ramp(6, 0.02f, 2), Ramp(5, -0.01f), Ramp(10, 0.01f),
             Ramp(40, -0.01f, 20)}),
       {{30, 69}}},
      {"still open at the end: n_f0_stop + 5",
       Join({Ramp(3, -0.01f), Ramp(6, 0.02f, 2), Ramp(200, -0.001f)}),
       {{30, 165}}},
      {"the first segment rises: 20 frames before its start",
       Join({Ramp(8, 0.02f, 4), Ramp(40, -0.01f, 10)}),
       {{10, 43}}},
      {"the first segment falls: from n_f0_start - 5",
       Join({Ramp(12, -0.02f, 6), Ramp(40, 0.01f, 0), Ramp(40, -0.01f, 5)}),
       {{25, 31}, {37, 82}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    extract::Run run = RunFromSlopes(c.d, 200, 30, 160);
    CapturedIo cap;
    run.io = cap.io();
    DerivativeCriterion(run, 0.125f);
    ASSERT_EQ(run.accents.size(), c.commands.size()) << Listing(run.accents);
    for (size_t i = 0; i < c.commands.size(); ++i) {
      EXPECT_FLOAT_EQ(run.accents[i].T1, c.commands[i].first) << Listing(run.accents);
      EXPECT_FLOAT_EQ(run.accents[i].T2, c.commands[i].second) << Listing(run.accents);
      EXPECT_EQ(run.accents[i].pol, 1);
      EXPECT_FLOAT_EQ(run.accents[i].beta, 0.2f);
    }
    // Built from the expected commands, not from the result, so the log is checked on its own.
    // Both heading lines are due even when no command is found.
    std::string log = "offset 0.125000\nAccent commands based on HFC derivative criterion\n";
    for (size_t i = 0; i < c.commands.size(); ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "%i T1 %f T2 %f pol 1\n", static_cast<int>(i),
                    c.commands[i].first, c.commands[i].second);
      log += line;
    }
    EXPECT_EQ(cap.log.Text(), log);
  }
}

struct Bounds {
  float T1, T2;
  int T1free, T2free;
  float T1min, T2max;  // compared only where the flag is 0
};

void ExpectBounds(const std::vector<AccentCommand>& got, const std::vector<Bounds>& want) {
  // A failed ASSERT leaves only this helper, before the loop could read past the shorter list; the
  // calling test goes on with its next check.
  ASSERT_EQ(got.size(), want.size()) << Listing(got);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("command " + std::to_string(i));
    EXPECT_FLOAT_EQ(got[i].T1, want[i].T1);
    EXPECT_FLOAT_EQ(got[i].T2, want[i].T2);
    EXPECT_EQ(got[i].T1free, want[i].T1free);
    EXPECT_EQ(got[i].T2free, want[i].T2free);
    if (!want[i].T1free) {
      EXPECT_FLOAT_EQ(got[i].T1min, want[i].T1min);
    }
    if (!want[i].T2free) {
      EXPECT_FLOAT_EQ(got[i].T2max, want[i].T2max);
    }
  }
}

TEST(ConstrainToPauses, KeepsCommandsOutOfPausesAndBoundsTheirNeighbours) {
  // Leading silence to 30, a pause 200 .. 260, trailing silence from 400.
  const std::vector<Pause> pauses = {{0, 30}, {200, 260}, {400, 449}};
  struct Case {
    const char* name;
    std::vector<AccentCommand> in;
    std::vector<Bounds> out;
    std::string console;
  };
  // A pause bounds the commands on both sides: T2max is its start, 200, and T1min is 10 frames
  // before its end, 250. A command beginning inside it moves to 5 frames before the end, 255. One
  // that spans it keeps the longer side: 190 .. 300 has 10 frames before and 40 after, so it
  // becomes 260 .. 300, while 120 .. 270 has 80 before and 10 after and becomes 120 .. 200. A
  // command wholly inside is deleted, and its neighbours get the bounds.
  const Case cases[] = {
      {"first and last get the silences as bounds",
       {Accent(10, 60), Accent(100, 150), Accent(300, 350)},
       {{10, 60, 0, 1, 10, 0}, {100, 150, 1, 0, 0, 200}, {300, 350, 0, 0, 250, 400}},
       ""},
      {"ends inside the pause",
       {Accent(10, 60), Accent(180, 230), Accent(300, 350)},
       {{10, 60, 0, 1, 10, 0}, {180, 200, 1, 0, 0, 200}, {300, 350, 1, 0, 0, 400}},
       ""},
      {"begins inside the pause",
       {Accent(10, 60), Accent(240, 300), Accent(320, 350)},
       {{10, 60, 0, 0, 10, 200}, {255, 300, 0, 1, 250, 0}, {320, 350, 1, 0, 0, 400}},
       ""},
      {"spans the pause, more after it",
       {Accent(10, 60), Accent(190, 300)},
       {{10, 60, 0, 0, 10, 200}, {260, 300, 0, 0, 250, 400}},
       ""},
      {"spans the pause, more before it",
       {Accent(10, 60), Accent(120, 270)},
       {{10, 60, 0, 1, 10, 0}, {120, 200, 1, 0, 0, 200}},
       ""},
      {"inside the pause",
       {Accent(10, 60), Accent(210, 250), Accent(300, 350)},
       {{10, 60, 0, 0, 10, 200}, {300, 350, 0, 0, 250, 400}},
       "deleting command 2 remaining!\n"},
      // The command that becomes the last has had its turn: it keeps a free T2.
      {"last command inside the trailing silence",
       {Accent(10, 60), Accent(410, 440)},
       {{10, 60, 0, 1, 10, 0}},
       "deleting command 1 remaining!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AccentCommand> accents = c.in;
    CapturedIo cap;
    ConstrainToPauses(pauses, accents, cap.io());
    ExpectBounds(accents, c.out);
    EXPECT_EQ(cap.out.Text(), c.console);
  }
  std::vector<AccentCommand> accents = {Accent(10, 60), Accent(100, 150)};
  CapturedIo cap;
  ConstrainToPauses({}, accents, cap.io());
  // Without pauses there are no silences to serve as bounds, so even the first T1 and the last T2
  // are free.
  ExpectBounds(accents, {{10, 60, 1, 1, 0, 0}, {100, 150, 1, 1, 0, 0}});
}

TEST(EstimateAccentAmplitudes, ScalesTheLargestHfcAndBoostsShortCommands) {
  std::vector<float> hfc(100, 0.0f);
  for (int k = 0; k < 100; ++k) hfc[k] = 0.01f * static_cast<float>(k % 50);  // 0 .. 0.49
  std::vector<AccentCommand> accents = {Accent(10, 40), Accent(10, 50), Accent(-20, 5),
                                        Accent(30, 30)};
  accents.push_back(Accent(60, 70));
  accents.back().pol = -1;
  EstimateAccentAmplitudes(hfc, 100, accents);
  // The largest value in 10 .. 40 is 0.39 at frame 39: frame T2 itself is not read, or the result
  // would start from 0.40.
  EXPECT_FLOAT_EQ(accents[0].Aa, 0.39f * 1.1111112f * 1.4f);  // 30 frames: boosted
  EXPECT_FLOAT_EQ(accents[1].Aa, 0.49f * 1.1111112f);         // 40 frames
  EXPECT_FLOAT_EQ(accents[2].Aa, 0.04f * 1.1111112f * 1.4f);  // frames before 0 skipped
  // T1 equals T2, so there is no frame to search and the amplitude is 0.
  EXPECT_FLOAT_EQ(accents[3].Aa, 0.0f);
  EXPECT_FLOAT_EQ(accents[4].Aa, 0.0f);  // pol -1 looks for values below 0
}

TEST(AdjustAccentEnds, EndsTwoFramesEarlierUnlessAtAPause) {
  const std::vector<Pause> pauses = {{0, 30}, {200, 260}};
  std::vector<AccentCommand> accents = {Accent(40, 80), Accent(150, 200), Accent(180, 181)};
  CapturedIo cap;
  AdjustAccentEnds(pauses, accents, cap.io());
  EXPECT_FLOAT_EQ(accents[0].T2, 78.0f);
  EXPECT_FLOAT_EQ(accents[1].T2, 200.0f);
  // Two frames earlier would be 179, before T1, so the end stops at T1 = 180.
  EXPECT_FLOAT_EQ(accents[2].T2, 180.0f);
  EXPECT_EQ(cap.log.Text(), "Command end at pause, 200.000000\n");
}

TEST(DropShortAccents, DeletesCommandsOfFiveFramesOrLess) {
  // The middle command is 5 frames long with both ends free: its neighbours meet at its
  // middle. The last one is short with a fixed T2 that passes to its predecessor.
  std::vector<AccentCommand> accents = {Accent(10, 40), Accent(50, 55), Accent(60, 90),
                                        Accent(95, 99)};
  accents[3].T2free = 0;
  accents[3].T2max = 120.0f;
  CapturedIo cap;
  DropShortAccents(accents, cap.io());
  // Deleting 50 .. 55 makes its neighbours meet at 52.5. The next command moves down to index 1
  // and is examined there, so the log shows index 1 twice, the second time with 90 - 52.5 = 37.5
  // frames. Deleting 95 .. 99 hands on only the fixed flag and the bound of 120; T2 stays at 90.
  ExpectBounds(accents, {{10, 52.5f, 1, 1, 0, 0}, {52.5f, 90, 1, 0, 0, 120}});
  EXPECT_EQ(cap.log.Text(),
            "0 T1 10.000000 T2 40.000000 30.000000\n"
            "1 T1 50.000000 T2 55.000000 5.000000\n"
            "deleting short command 3 remaining!\n"
            "1 T1 52.500000 T2 90.000000 37.500000\n"
            "2 T1 95.000000 T2 99.000000 4.000000\n"
            "deleting short command 2 remaining!\n");
}

}  // namespace
}  // namespace extract
