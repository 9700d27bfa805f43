/*
 * Exercises the steps that turn an f0 text file into a contour ready for analysis: reading
 * records, filling the time and lf0 arrays, choosing the voiced stretch, clearing spikes, taking
 * logarithms, and finding and bridging pauses. Each step gets small hand-made input, and its
 * arrays and printed text are compared with literal expectations. Most tests walk a table of named
 * cases, with the name put in the trace so that a failure tells which row broke. The tests share
 * no state, so they can run in any order.
 */
#include "extract/contour_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::CapturedIo;
using testing::CapturedStream;
using testing::TempDir;
using testing::WriteText;

// TEST_DATA_DIR is a macro that must be defined when this file is compiled; it names the folder
// holding the extract fixtures.
std::string Fixture(const std::string& name) {
  return std::string(TEST_DATA_DIR) + "/extract/" + name;
}

TEST(ReadF0Ascii, ReadsOneRecordPerLine) {
  CapturedIo cap;
  std::vector<F0Rec> recs;
  ASSERT_EQ(ReadF0Ascii(Fixture("short.f0_ascii"), recs, cap.io()), F0ReadStatus::kRead);
  EXPECT_EQ(cap.out.Text(), "found 5 data points\n");
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_FLOAT_EQ(recs[1].f0, 112.5f);
  EXPECT_FLOAT_EQ(recs[1].voicing, 1.0f);
  EXPECT_FLOAT_EQ(recs[1].intensity, 7512.25f);
  EXPECT_FLOAT_EQ(recs[1].strength, 0.9f);
}

TEST(ReadF0Ascii, MissingFileIsReported) {
  CapturedIo cap;
  // The vector starts with three records so that the check for emptiness shows that a failed read
  // clears what the caller passed in.
  std::vector<F0Rec> recs(3);
  EXPECT_EQ(ReadF0Ascii("/nonexistent/x.f0_ascii", recs, cap.io()), F0ReadStatus::kMissing);
  EXPECT_EQ(cap.err.Text(), "/nonexistent/x.f0_ascii does not exist!\n");
  EXPECT_TRUE(recs.empty());
}

TEST(ReadF0Ascii, OddLinesGiveRecordsWithZerosForWhatIsMissing) {
  // The text has a zero byte inside, so the case below passes the length, sizeof kJunk - 1,
  // explicitly; a string built from the pointer alone would end at that byte.
  static constexpr char kJunk[] = "\x7f\0\xff\xfe\n\x01\x02";
  struct Case {
    const char* name;
    std::string text;
    std::vector<F0Rec> expected;
    std::string err;
  };
  // Blank and unreadable lines still yield a record, which keeps frame numbers in step with line
  // numbers. A word ends the line's parsing, so "100 abc 2 3" keeps only 100, whereas a number
  // that is not finite becomes 0 and reading goes on: "nan 1 inf 1e99" gives 0, 1, 0, 0. That line
  // has three such numbers but expects a single warning.
  const Case cases[] = {
      {"empty file", "", {}, ""},
      {"missing fields", "100 1\n\n120\n", {{100, 1, 0, 0}, {0, 0, 0, 0}, {120, 0, 0, 0}}, ""},
      {"no final line end", "100 1 2 3\n110 1 2 3", {{100, 1, 2, 3}, {110, 1, 2, 3}}, ""},
      {"windows line ends", "100 1 2 3\r\n110 1 2 3\r\n", {{100, 1, 2, 3}, {110, 1, 2, 3}}, ""},
      {"text after the numbers", "100 1 2 3 4 5 abc\n", {{100, 1, 2, 3}}, ""},
      {"a word stops the line", "100 abc 2 3\n", {{100, 0, 0, 0}}, ""},
      {"binary junk", std::string(kJunk, sizeof kJunk - 1), {{0, 0, 0, 0}, {0, 0, 0, 0}}, ""},
      {"a line of 5000 characters is one frame",
       "100 1 2 3" + std::string(5000, ' ') + "9 9\n1 1 1 1\n",
       {{100, 1, 2, 3}, {1, 1, 1, 1}},
       ""},
      {"not finite numbers",
       "nan 1 inf 1e99\n100 1 2 3\n",
       {{0, 1, 0, 0}, {100, 1, 2, 3}},
       "*** warning : PATH line 1: a number that is not finite is taken as 0.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("x.f0_ascii");
    WriteText(path, c.text);
    CapturedIo cap;
    std::vector<F0Rec> recs;
    ASSERT_EQ(ReadF0Ascii(path, recs, cap.io()), F0ReadStatus::kRead);
    ASSERT_EQ(recs.size(), c.expected.size());
    for (std::size_t k = 0; k < recs.size(); ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      EXPECT_FLOAT_EQ(recs[k].f0, c.expected[k].f0);
      EXPECT_FLOAT_EQ(recs[k].voicing, c.expected[k].voicing);
      EXPECT_FLOAT_EQ(recs[k].intensity, c.expected[k].intensity);
      EXPECT_FLOAT_EQ(recs[k].strength, c.expected[k].strength);
    }
    // The folder's name differs from run to run, so the table writes PATH and the real path is put
    // in here.
    std::string err = c.err;
    if (const auto at = err.find("PATH"); at != std::string::npos) err.replace(at, 4, path);
    EXPECT_EQ(cap.err.Text(), err);
  }
}

TEST(ReadF0Ascii, RefusesContoursLongerThanARunTakes) {
  TempDir dir;
  const std::string path = dir.File("long.f0_ascii");
  // Every empty line counts as a frame, so this is the shortest file that exceeds the limit by
  // one.
  WriteText(path, std::string(kMaxFrames + 1, '\n'));
  CapturedIo cap;
  std::vector<F0Rec> recs;
  EXPECT_EQ(ReadF0Ascii(path, recs, cap.io()), F0ReadStatus::kTooLong);
  EXPECT_TRUE(recs.empty());
  EXPECT_EQ(cap.err.Text(), "*** error : " + path + " has more than 1000000 frames.\n");
}

TEST(FillContour, UnvoicedFlagWinsAndEveryThousandthFrameIsLogged) {
  std::vector<F0Rec> recs(2500, F0Rec{100.0f, 1.0f, 0.25f, 0.9f});
  // A usable f0 with voicing 0 must still come out as 0. Frame 1000 is also one of the logged
  // frames, so the log has to show the cleared f0 beside the intensity and strength as read.
  recs[1000] = F0Rec{123.4567f, 0.0f, 9.5f, 0.4f};
  recs[7] = F0Rec{150.0f, 0.0f, 1.0f, 0.4f};
  std::vector<float> time(2500), lf0(2500);
  CapturedStream log;
  FillContour(recs, time, lf0, log.file());
  EXPECT_EQ(lf0[7], 0.0f);
  EXPECT_EQ(lf0[1000], 0.0f);
  EXPECT_EQ(lf0[8], 100.0f);
  EXPECT_FLOAT_EQ(time[2499], 24.99f);
  // Frames 0, 1000 and 2000 are logged. The first column advances by 10 per frame, while the time
  // array advances by 0.01, hence 24.99 at frame 2499.
  EXPECT_EQ(log.Text(),
            "         0  100.000   1     0.2500 0.900000\n"
            "     10000    0.000   0     9.5000 0.400000\n"
            "     20000  100.000   1     0.2500 0.900000\n");
}

std::vector<float> Hz(std::initializer_list<float> v) { return v; }

TEST(FindAnalysedStretch, NeedsThreeVoicedFramesInARow) {
  struct Case {
    const char* name;
    std::vector<float> lf0;
    bool found;
    int start, stop;
  };
  // start is the first frame of the first run of three, but stop is the last voiced frame of the
  // whole contour, even a lone one: in the second case the run begins at 6 and the single frame at
  // 10 sets stop.
  const Case cases[] = {
      {"voiced throughout", Hz({100, 100, 100, 100}), true, 0, 3},
      {"single and pair before", Hz({0, 100, 0, 100, 100, 0, 100, 100, 100, 0, 90, 0}), true, 6,
       10},
      {"three at the very end", Hz({0, 0, 100, 100, 100}), true, 2, 4},
      {"two at the very end", Hz({0, 0, 0, 100, 100}), false, 0, 0},
      {"all unvoiced", Hz({0, 0, 0, 0}), false, 0, 0},
      {"empty", {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects -7, so a result left unset shows up. When nothing is found, both values go
    // unchecked.
    int start = -7, stop = -7;
    EXPECT_EQ(FindAnalysedStretch(c.lf0, start, stop), c.found);
    if (c.found) {
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(stop, c.stop);
    }
  }
}

TEST(RemoveSpikes, ClearsLowValuesAndLonelyPeaks) {
  struct Case {
    const char* name;
    std::vector<float> before, after;
    std::string out;
  };
  // A frame is cleared when it exceeds 1.2 times both neighbours, working left to right on the
  // values already changed. In the last case 200 goes first; 130 then has 0 on its left and
  // exceeds 1.2 * 100, so it goes too, though it would have stayed beside 200.
  const Case cases[] = {
      {"lone voiced frame", Hz({100, 100, 100, 100, 0, 100, 0, 100}),
       Hz({100, 100, 100, 100, 0, 0, 0, 100}), "removed value 5\n"},
      {"peak of double height", Hz({100, 200, 100}), Hz({100, 0, 100}), "removed value 1\n"},
      {"rise of 15 percent stays", Hz({100, 115, 100}), Hz({100, 115, 100}), ""},
      {"below 30 Hz is cleared silently", Hz({100, 100, 25, 100, 100}), Hz({100, 100, 0, 100, 100}),
       ""},
      {"first and last frames stay", Hz({300, 100, 100, 300}), Hz({300, 100, 100, 300}), ""},
      {"a cleared left neighbour counts as 0", Hz({100, 200, 130, 100}), Hz({100, 0, 0, 100}),
       "removed value 1\nremoved value 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> lf0 = c.before;
    CapturedStream out;
    RemoveSpikes(1.2f, 30.0f, lf0, out.file());
    EXPECT_EQ(lf0, c.after);
    EXPECT_EQ(out.Text(), c.out);
  }
}

TEST(Preparation, LogarithmsEdgesAndMarkers) {
  std::vector<float> lf0 = Hz({0, 0, 100, 110, 0, 120, 130, 0, 0});
  std::vector<float> spline(lf0.size()), weight(lf0.size(), 0.0f);
  TakeLogarithms(lf0, spline, weight);
  EXPECT_FLOAT_EQ(lf0[2], std::log(100.0f));
  EXPECT_EQ(lf0[0], 0.0f);
  EXPECT_EQ(spline, lf0);
  EXPECT_EQ(weight, std::vector<float>(lf0.size(), 1.0f));

  EXPECT_EQ(FillEdges(spline, lf0, 2, 6), 10);
  const float l100 = std::log(100.0f), l110 = std::log(110.0f), l120 = std::log(120.0f),
              l130 = std::log(130.0f);
  // Only the edges take the nearest voiced value; the inner gap at frame 4 stays 0 in the spline.
  EXPECT_EQ(spline, (std::vector<float>{l100, l100, l100, l110, 0, l120, l130, l130, l130}));
  // Every unvoiced frame is marked with 3, the inner one included. ln 30 is about 3.4, so a
  // logarithm of any f0 from 30 Hz up cannot be mistaken for the marker.
  EXPECT_EQ(lf0, (std::vector<float>{3, 3, l100, l110, 3, l120, l130, 3, 3}));
}

// lf0 of n frames, voiced (ln 100) except the frames [first, last] of each run.
std::vector<float> WithRuns(int n, std::vector<std::pair<int, int>> runs) {
  std::vector<float> lf0(n, std::log(100.0f));
  // Both ends are inclusive and unchecked, so last must stay below n.
  for (auto [first, last] : runs)
    for (int k = first; k <= last; ++k) lf0[k] = kUnvoicedMarker;
  return lf0;
}

TEST(FindPauses, ListsLongRunsAndTheRunsAtTheEnds) {
  struct Case {
    const char* name;
    std::vector<float> lf0;
    std::vector<std::pair<float, float>> expected;
  };
  // A pause is given by the voiced frames around the run, so 50 to 90 becomes 49 and 91, held
  // within the contour at its ends. Inner runs need more than 40 frames. Runs whose bounds reach
  // an end count at any length, except a lone first or last frame, which would span a single step.
  const Case cases[] = {
      {"40 frames inside are no pause", WithRuns(200, {{50, 89}}), {}},
      {"41 frames inside are one", WithRuns(200, {{50, 90}}), {{49, 91}}},
      {"five leading frames", WithRuns(200, {{0, 4}}), {{0, 5}}},
      {"frame 0 alone", WithRuns(200, {{0, 0}}), {}},
      {"run from frame 1", WithRuns(200, {{1, 2}}), {{0, 3}}},
      {"trailing run", WithRuns(200, {{190, 199}}), {{189, 199}}},
      {"run ending one before the last frame", WithRuns(200, {{195, 198}}), {{194, 199}}},
      {"last frame alone", WithRuns(200, {{199, 199}}), {}},
      {"all kinds in order",
       WithRuns(300, {{0, 9}, {30, 35}, {100, 160}, {290, 299}}),
       {{0, 10}, {99, 161}, {289, 299}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Pause> pauses = FindPauses(c.lf0, 40);
    ASSERT_EQ(pauses.size(), c.expected.size());
    for (std::size_t i = 0; i < pauses.size(); ++i) {
      EXPECT_EQ(pauses[i].start, c.expected[i].first) << "pause " << i;
      EXPECT_EQ(pauses[i].end, c.expected[i].second) << "pause " << i;
    }
  }
}

TEST(InterpolatePauses, DrawsLinesAcrossInnerPausesOnly) {
  std::vector<float> spline(20, 0.0f);
  spline[4] = 4.0f;
  spline[8] = 6.0f;
  spline[12] = 5.0f;
  spline[16] = 1.0f;
  // With two pauses there is no inner one. Drawing the first would turn frames 1 to 3 into 1, 2,
  // 3, so an unchanged spline proves it was skipped.
  const std::vector<Pause> two = {{0, 4}, {16, 19}};
  std::vector<float> unchanged = spline;
  InterpolatePauses(spline, two);
  EXPECT_EQ(spline, unchanged);

  const std::vector<Pause> four = {{0, 2}, {4, 8}, {12, 16}, {18, 19}};
  InterpolatePauses(spline, four);
  // From 4 to 6 over four frames the step is 0.5, and from 5 to 1 it is -1. These values are exact
  // in binary, which allows the comparison without a tolerance.
  const std::vector<float> expected = {0, 0, 0,    0,    4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 0,
                                       0, 0, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0,    0,    0};
  EXPECT_EQ(spline, expected);
}

}  // namespace
}  // namespace extract
