/*
 * Tests the smoothing of a log-F0 contour and its split into a fast part, hfc, and a slow part,
 * lfc. A contour is a vector with one value per 10 ms frame, in which 0 marks an unvoiced frame.
 * Most tests build a contour from a known formula, damage or bend it, and compare the result with
 * the formula. The filter tests go through text files in a temporary folder and also check the
 * captured messages.
 */
#include "extract/stages/smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::CapturedIo;
using testing::TempDir;

// Frame k lies at k * 0.01 s, so frame 150 is at 1.5 s.
std::vector<float> Times(int n) {
  std::vector<float> t(n);
  for (int k = 0; k < n; ++k) t[k] = static_cast<float>(k) * 0.01f;
  return t;
}

// A smooth log-F0 movement: a cubic in seconds around ln 150.
float CubicContour(float t) { return 5.0f + 0.4f * t - 0.5f * t * t + 0.2f * t * t * t; }

// Lists frames first to last, both included, for the message of a failed check.
std::string Dump(const std::vector<float>& v, int first, int last) {
  std::string s;
  for (int k = first; k <= last; ++k) s += std::to_string(k) + ":" + std::to_string(v[k]) + " ";
  return s;
}

std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& text) {
  testing::WriteText(dir.File(name), text);
  return dir.File(name);
}

// Writes the layout that ReadFilterFile expects: the marker line, the order, then a label line
// before each coefficient. Values are rounded to six decimals, which is exact for the 0 and 1 used
// here.
std::string FilterText(const std::vector<float>& h) {
  std::string text = "test filter\nORDER OF ZERO FACTOR\n" + std::to_string(h.size()) + "\n";
  for (size_t i = 0; i < h.size(); ++i) {
    text += "ZERO FACTOR " + std::to_string(i) + "\n" + std::to_string(h[i]) + "\n";
  }
  return text;
}

// Type 1 sums x^p and type 2 sums y * x^p, both over the frames first to last inclusive whose y is
// not zero. For type 2 with p = 1 that is 1*1 + 2*3 + 1*4 = 11.
TEST(PowerSum, SumsPowersAndSkipsZeroValues) {
  const std::vector<float> x = {1.0f, 2.0f, 3.0f, 4.0f};
  const std::vector<float> y = {1.0f, 0.0f, 2.0f, 1.0f};
  struct Case {
    int type, p, first, last;
    float sum;
  };
  const Case cases[] = {
      {1, 0, 0, 3, 3.0f},            // count of non-zero y
      {1, 2, 0, 3, 1 + 9 + 16.0f},   // x = 2 is skipped
      {2, 1, 0, 3, 1 + 6 + 4.0f},    // y x
      {2, 3, 2, 3, 2 * 27 + 64.0f},  // a sub-range
      {1, 1, 2, 1, 0.0f},            // empty range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " p " + std::to_string(c.p));
    EXPECT_FLOAT_EQ(PowerSum(c.type, x, c.p, y, c.first, c.last), c.sum);
  }
}

TEST(SolveSystem, SolvesWithRowOrderingAndRejectsSingularSystems) {
  // a0 + a1 x + a2 x^2 + a3 x^3 with a = (1, -2, 3, 0.5), rows ordered so that the
  // first pivot is zero before the row ordering.
  const float a[4] = {1.0f, -2.0f, 3.0f, 0.5f};
  const float rows[4][4] = {{0, 1, 2, 1}, {1, 1, 1, 1}, {1, 2, 4, 8}, {1, -1, 1, -1}};
  // Each row holds four coefficients and, in column 4, the right-hand side, which SolveSystem
  // replaces with the solution. The braces zero the matrix, which the += below relies on.
  CubicSystem m{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      m[r][c] = rows[r][c];
      // Row 0 gives 0*1 + 1*(-2) + 2*3 + 1*0.5 = 4.5.
      m[r][4] += rows[r][c] * a[c];
    }
  }
  ASSERT_TRUE(SolveSystem(m));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i][4], a[i], 1e-5) << "coefficient " << i;

  // Row 1 stays all zero, which leaves three equations for four unknowns, so there is no single
  // solution to return.
  CubicSystem zero_row{};
  zero_row[0] = {1, 0, 0, 0, 5};
  zero_row[2] = {1, 1, 1, 1, 6};
  zero_row[3] = {1, 2, 4, 8, 7};
  EXPECT_FALSE(SolveSystem(zero_row));
}

struct GapCase {
  const char* name;
  std::vector<std::pair<int, int>> gaps;  // unvoiced frames first .. last
  int start, stop;                        // analysed stretch
};

TEST(FillGaps, BridgesGapsOfASmoothContourWithItsCubic) {
  // The cubic matches the mean and first moment of each side, so on a contour that is
  // itself a cubic it restores the missing frames.
  const GapCase cases[] = {
      {"one frame", {{40, 40}}, 10, 89},
      {"ten frames", {{30, 39}}, 10, 89},
      {"two gaps, short side between", {{30, 33}, {37, 45}}, 10, 89},
  };
  const auto time = Times(100);
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> v(100, 0.0f);
    for (int k = c.start; k <= c.stop; ++k) v[k] = CubicContour(time[k]);
    const std::vector<float> truth = v;
    // Zero marks the frames as unvoiced. In the third case only frames 34 to 36 stay voiced
    // between the two gaps.
    for (auto [a, b] : c.gaps) {
      for (int k = a; k <= b; ++k) v[k] = 0.0f;
    }
    FillGaps(time, v, c.start, c.stop);
    for (int k = c.start; k <= c.stop; ++k) EXPECT_NEAR(v[k], truth[k], 2e-3) << "frame " << k;
  }
}

TEST(FillGaps, FillsLinearlyWhereTheCubicIsSteepOrUndefined) {
  const auto time = Times(60);
  struct Case {
    const char* name;
    std::vector<float> left, right;  // voiced frames before and after a 6-frame gap
  };
  const Case cases[] = {
      // Sides that fall and rise steeply make the cubic overshoot with slopes > 10/s.
      {"steep cubic", {5.4f, 5.3f, 5.2f, 5.1f, 5.0f}, {5.6f, 5.7f, 5.8f, 5.9f, 6.0f}},
      {"one voiced frame on the left", {5.0f}, {5.1f, 5.1f, 5.1f}},
      {"one voiced frame on the right", {5.0f, 5.0f, 5.0f}, {5.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> v(60, 0.0f);
    const int q = 20;  // last voiced frame before the gap
    const int s = q + 7;
    // The left side is laid down backwards so that its last value lands on frame q: for the steep
    // case 5.0 goes to frame 20 and 5.4 to frame 16.
    for (size_t i = 0; i < c.left.size(); ++i) v[q - i] = c.left[c.left.size() - 1 - i];
    for (size_t i = 0; i < c.right.size(); ++i) v[s + i] = c.right[i];
    // The stretch starts and stops on voiced frames, so only the inner gap is tested here. The
    // steep case runs from frame 16 to frame 31.
    const int start = q - static_cast<int>(c.left.size()) + 1;
    const int stop = s + static_cast<int>(c.right.size()) - 1;
    FillGaps(time, v, start, stop);
    for (int g = q + 1; g < s; ++g) {
      // From frame 20 to frame 27 there are 7 steps. In the steep case frame 21 is expected at 5.0
      // + 0.6 * 1/7, about 5.086.
      const float expected = v[q] + (v[s] - v[q]) * static_cast<float>(g - q) / 7.0f;
      EXPECT_NEAR(v[g], expected, 1e-5) << Dump(v, q, s);
    }
  }
}

TEST(FillGaps, HoldsTheOtherSideWhereTheStretchBeginsOrEndsUnvoiced) {
  // Spike removal can clear the first or last frame of the analysed stretch.
  const auto time = Times(40);
  std::vector<float> v(40, 0.0f);
  for (int k = 12; k <= 27; ++k) v[k] = 5.0f + 0.01f * static_cast<float>(k);
  FillGaps(time, v, 10, 30);
  EXPECT_FLOAT_EQ(v[10], v[12]);
  EXPECT_FLOAT_EQ(v[11], v[12]);
  // Frames 31 to 39 lie after the stop frame 30 but must hold the last voiced value as well, so
  // the fill reaches the end of the vector.
  for (int k = 28; k < 40; ++k) EXPECT_FLOAT_EQ(v[k], v[27]) << "frame " << k;
}

TEST(SmoothContour, KeepsACubicAndTheSlopeOfItsWindows) {
  const auto time = Times(200);
  std::vector<float> v(200, 0.0f), slope(200, 0.0f);
  // Shifting the time by 0.2 s puts t = 0 of the cubic at frame 20, the first voiced one.
  for (int k = 20; k <= 180; ++k) v[k] = CubicContour(time[k] - 0.2f);
  const std::vector<float> truth = v;
  SmoothContour(time, v, slope, 20, 180);
  for (int k = 20; k <= 180; ++k) {
    EXPECT_NEAR(v[k], truth[k], 1e-3) << "frame " << k;
    const float t = time[k] - 0.2f;
    // This is the derivative of CubicContour, in log units per second: 0.4 at frame 20, where t is
    // 0.
    EXPECT_NEAR(slope[k], 0.4f - 1.0f * t + 0.6f * t * t, 0.05) << "frame " << k;
  }
}

TEST(SmoothContour, WindowsStartEighteenFramesApart) {
  // A straight line stays a straight line; one raised frame changes only the window
  // it falls in and the later ones. The first changed frame follows the frame that the
  // window keeps from its predecessor: windows begin at start, start + 18, start + 36.
  const int start = 30;
  struct Case {
    int bump;
    int first_changed;
  };
  // With start = 30, the second case raises frame 60. The window that begins at 48 keeps its value
  // there, so the first change shows at 49. The first window has no predecessor, so there even its
  // first frame changes.
  const Case cases[] = {{start + 10, start},
                        {start + 30, start + 19},
                        {start + 50, start + 37},
                        {start + 70, start + 55}};
  const auto time = Times(200);
  for (const Case& c : cases) {
    SCOPED_TRACE("raised frame " + std::to_string(c.bump));
    std::vector<float> line(200, 0.0f), slope(200, 0.0f);
    for (int k = start; k < start + 100; ++k) line[k] = 5.0f + 0.5f * time[k];
    std::vector<float> v = line;
    v[c.bump] += 0.2f;
    SmoothContour(time, v, slope, start, start + 99);
    int first = -1;
    // The loop stops at the first frame that moved by more than 1e-4, a limit that leaves room for
    // rounding on the unchanged frames.
    for (int k = start; k < start + 100 && first < 0; ++k) {
      if (std::fabs(v[k] - line[k]) > 1e-4f) first = k;
    }
    EXPECT_EQ(first, c.first_changed) << Dump(v, start, start + 60);
  }
}

TEST(SmoothContour, LeavesRunsOfFewerThanFourFramesAlone) {
  const auto time = Times(80);
  std::vector<float> v(80, 0.0f), slope(80, 0.0f);
  // Three frames cannot fix the four coefficients of a cubic. The values 5.0, 5.1, 5.0 do not lie
  // on a line, so smoothing them would be likely to show.
  for (int k = 10; k < 13; ++k) v[k] = 5.0f + 0.1f * static_cast<float>(k % 2);
  for (int k = 20; k < 60; ++k) v[k] = 5.0f + 0.5f * time[k];
  const std::vector<float> before = v;
  SmoothContour(time, v, slope, 10, 59);
  // Compared exactly, since the short run must not be touched at all; the long run only has to
  // stay within rounding of its line.
  for (int k = 10; k < 13; ++k) EXPECT_EQ(v[k], before[k]) << "frame " << k;
  for (int k = 20; k < 60; ++k) EXPECT_NEAR(v[k], before[k], 1e-4) << "frame " << k;
  EXPECT_NEAR(slope[30], 0.5f, 1e-2);
}

TEST(ClearOutOfRange, ClearsValuesOutsideZeroToSevenAndNaN) {
  // Both limits belong to the range, so 7.0 stays and 7.2 goes. NaN compares false with either
  // limit and needs care in a range test; one left in v would fail the comparison below, because
  // NaN is not equal to itself.
  std::vector<float> v = {-0.01f, 0.0f, 3.0f, 7.0f, 7.2f, 5.0f, std::nanf(""), INFINITY};
  ClearOutOfRange(v);
  EXPECT_EQ(v, (std::vector<float>{0.0f, 0.0f, 3.0f, 7.0f, 0.0f, 5.0f, 0.0f, 0.0f}));
}

TEST(ReadFilterFile, ReadsTheMarkedCoefficients) {
  TempDir dir;
  // A header line of over 600 characters must not keep the reader from finding the marker after
  // it.
  const std::string long_line(600, 'x');
  const std::string path = WriteFile(dir, "f.fir",
                                     "header " + long_line +
                                         "\nmore\nORDER OF ZERO FACTOR\n3\nlabel\n0.25\nlabel\n"
                                         "-0.5 trailing text\nlabel\n1e-1\nignored tail\n");
  CapturedIo s;
  FirFilter filter;
  ASSERT_EQ(ReadFilterFile(path, filter, s.io()), 1) << s.err.Text();
  // Each coefficient stands on the line after a label line. Text behind the number and lines after
  // the last coefficient are ignored.
  EXPECT_EQ(filter.h, (std::vector<float>{0.25f, -0.5f, 0.1f}));
  EXPECT_EQ(filter.half(), 1);
  EXPECT_EQ(s.out.Text(), "Found filter order 3 \n");
}

TEST(ReadFilterFile, RejectsUnusableFiles) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    std::string err;
  };
  const Case cases[] = {
      {"no marker", "ORDER OF ZERO\n3\n", "no line \"ORDER OF ZERO FACTOR\""},
      {"no order", "ORDER OF ZERO FACTOR\nthree\n", "no filter order after"},
      {"order zero", "ORDER OF ZERO FACTOR\n0\n", "filter order 0 is not between 1 and 501"},
      {"order too large", "ORDER OF ZERO FACTOR\n502\n",
       "filter order 502 is not between 1 and 501"},
      {"cut short", "ORDER OF ZERO FACTOR\n3\na\n0.1\nb\n", "coefficient 2 of 3 is missing"},
      {"not a number", "ORDER OF ZERO FACTOR\n2\na\n0.1\nb\nnan\n",
       "coefficient 2 of 2 is missing"},
      {"empty", "", "no line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedIo s;
    FirFilter filter;
    EXPECT_EQ(ReadFilterFile(WriteFile(dir, "bad.fir", c.text), filter, s.io()), 0);
    EXPECT_NE(s.err.Text().find(c.err), std::string::npos) << s.err.Text();
    // No partial filter may remain: in the "cut short" case the first coefficient is readable, yet
    // h must come back empty.
    EXPECT_TRUE(filter.h.empty());
  }
  CapturedIo s;
  FirFilter filter;
  const std::string missing = dir.File("none.fir");
  EXPECT_EQ(ReadFilterFile(missing, filter, s.io()), 0);
  // Unlike the errors above, this message goes to the normal output.
  EXPECT_EQ(s.out.Text(), "Couldn't open filter " + missing + "\n");
}

TEST(FilterContour, CentresTheOutputAndHoldsTheEnds) {
  // An order-101 filter that passes its centre tap only: the output is the extended
  // input, frame for frame.
  TempDir dir;
  std::vector<float> h(101, 0.0f);
  h[50] = 1.0f;
  const std::string path = WriteFile(dir, "delta.fir", FilterText(h));
  std::vector<float> v(120);
  // Each frame has its own value, so an output shifted by a single frame would fail.
  for (int k = 0; k < 120; ++k) v[k] = 4.0f + 0.01f * static_cast<float>(k);
  CapturedIo s;
  std::vector<float> hfc;
  int half = 0;
  ASSERT_EQ(FilterContour(path, v, hfc, 30, 100, half, kFilterMargin, s.io()), 1);
  EXPECT_EQ(half, 50);
  // The output is the 120 input frames plus the filter's half length of 50.
  ASSERT_EQ(hfc.size(), 170u);
  for (int k = 0; k < 120; ++k) {
    // The start is held from frame 20, ten frames before the 30 passed in, while the end is held
    // from frame 100 itself.
    const float expected = k < 20 ? v[20] : k >= 100 ? v[100] : v[k];
    EXPECT_FLOAT_EQ(hfc[k], expected) << "frame " << k;
  }
}

TEST(FilterContour, DeliveredFilterPassesAccentsAndRemovesPhraseMovements) {
  const std::string path = std::string(PROJECT_SOURCE_DIR) + "/extract/accent1Hz.fir";
  CapturedIo s;
  FirFilter filter;
  ASSERT_EQ(ReadFilterFile(path, filter, s.io()), 1) << s.err.Text();
  // An odd order gives the filter a centre tap, so its output can line up with the input frames.
  ASSERT_EQ(filter.h.size() % 2, 1u);
  ASSERT_LE(filter.h.size(), 501u);
  // Gain of the filter at f Hz, measured on a long sine in the middle of the output.
  auto gain = [&](float f_hz) {
    // A filter of at most 501 taps reaches 250 frames to each side, so frames 700 to 1299 are not
    // affected by the ends. They cover 6 s, one and a half cycles of the slowest sine.
    const int n = 2000;
    std::vector<float> v(n), hfc;
    for (int k = 0; k < n; ++k) {
      // The constant 5 must be removed by the filter. At 0 Hz only that constant is left, and a
      // gain of 1e-4 then allows a remainder of just 1e-5.
      v[k] = 5.0f + 0.1f * std::sin(2.0f * std::numbers::pi_v<float> * f_hz * 0.01f * k);
    }
    ApplyFilter(filter, v, hfc, 0, n - 1, 0);
    float peak = 0.0f;
    for (int k = 700; k < 1300; ++k) peak = std::max(peak, std::fabs(hfc[k]));
    return peak / 0.1f;
  };
  struct Case {
    float f_hz, low, high;
  };
  const Case cases[] = {{0.0f, 0.0f, 1e-4f}, {0.25f, 0.0f, 0.01f}, {0.5f, 0.0f, 0.01f},
                        {1.0f, 0.4f, 0.6f},  {2.0f, 0.98f, 1.02f}, {4.0f, 0.98f, 1.02f}};
  for (const Case& c : cases) {
    const float g = gain(c.f_hz);
    EXPECT_GE(g, c.low) << c.f_hz << " Hz";
    EXPECT_LE(g, c.high) << c.f_hz << " Hz";
  }
}

// Runs the design script into a temporary folder and compares the text with the delivered file, so
// neither can change without the other. It needs Python at the path given.
TEST(FilterContour, DeliveredFilterIsWhatItsDesignScriptWrites) {
  TempDir dir;
  const testing::ProgramResult r = testing::RunProgram(
      "/usr/bin/python3",
      {std::string(PROJECT_SOURCE_DIR) + "/scripts/design_fir.py", dir.File("accent1Hz.fir")},
      dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(testing::ReadText(dir.File("accent1Hz.fir")),
            testing::ReadText(std::string(PROJECT_SOURCE_DIR) + "/extract/accent1Hz.fir"))
      << "run scripts/design_fir.py after changing the design";
}

TEST(SeparateComponents, MakesHfcNonNegativeAndKeepsTheSum) {
  struct Case {
    std::vector<float> hfc;
    float offset;
  };
  // The offset is normally the smallest hfc value, -0.3 in the first case. The second shows its
  // upper limit: the smallest value is 101, yet the offset is 100.
  const Case cases[] = {{{0.2f, -0.3f, 0.1f, 0.4f}, -0.3f},
                        {{150.0f, 120.0f, 101.0f, 200.0f}, 100.0f}};
  const std::vector<float> spline = {5.0f, 5.1f, 5.2f, 5.3f};
  for (const Case& c : cases) {
    CapturedIo s;
    std::vector<float> hfc = c.hfc, lfc;
    EXPECT_FLOAT_EQ(SeparateComponents(spline, hfc, lfc, s.io()), c.offset);
    char expected[64];
    std::snprintf(expected, sizeof expected, "offset %f\n", c.offset);
    EXPECT_EQ(s.out.Text(), expected);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(hfc[k] + lfc[k], spline[k], 1e-4);
      // Subtracting -0.3 turns the first values into 0.5, 0, 0.4 and 0.7; lfc takes up the
      // difference so that the sum stays the spline.
      EXPECT_FLOAT_EQ(hfc[k], c.hfc[k] - c.offset);
    }
  }
}

TEST(ShiftByOnsetMean, MovesTheMeanOnsetValueFromHfcToLfc) {
  std::vector<float> hfc = {0.0f, 0.2f, 0.4f, 0.1f, 0.3f};
  std::vector<float> lfc = {5.0f, 5.0f, 5.0f, 5.0f, 5.0f};
  std::vector<AccentCommand> onsets(2);
  // T1 is cut to a whole frame, not rounded. Frames 1 and 3 hold 0.2 and 0.1, with mean 0.15;
  // rounding 1.7 up to frame 2 would give 0.25.
  onsets[0].T1 = 1.7f;  // frame 1
  onsets[1].T1 = 3.0f;
  EXPECT_FLOAT_EQ(ShiftByOnsetMean(onsets, hfc, lfc, 5), 0.15f);
  EXPECT_FLOAT_EQ(hfc[2], 0.25f);
  EXPECT_FLOAT_EQ(lfc[2], 5.15f);
  // Without onsets there is no mean to take: the shift is 0 and both contours stay as they were.
  EXPECT_FLOAT_EQ(ShiftByOnsetMean({}, hfc, lfc, 5), 0.0f);
  EXPECT_FLOAT_EQ(hfc[2], 0.25f);
}

}  // namespace
}  // namespace extract
