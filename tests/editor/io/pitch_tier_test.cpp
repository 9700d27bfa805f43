/*
 * Checks the PitchTier text made from a model: its exact layout, the F0 value at each point, and
 * what happens with odd counts, ranges and paths. FormatPitchTier returns the text, so values can
 * be tested without a file, while WritePitchTier is used where the file, the status or the message
 * matters.
 */
#include "io/pitch_tier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ReadAll;
using testing::TempDir;

// Two points over 1 s give a step of 0.5, so the second lies at 0.5 and not at xmax. The blank
// before each line end belongs to the format.
TEST(WritePitchTier, ExactBytes) {
  TempDir dir;
  ModelParams m;
  m.Fb = 100.0;
  const std::string path = dir.File("a.PitchTier");
  ASSERT_EQ(WritePitchTier(path, m, 2, 0.0, 1.0).status, 1);
  // exp(ln 100) is 100 only within rounding; the file prints all 16 decimals of it.
  char v[64];
  std::snprintf(v, sizeof v, "%.16f", std::exp(std::log(100.0)));
  const std::string value = std::string("    value = ") + v + " \n";
  EXPECT_EQ(ReadAll(path),
            "File type = \"ooTextFile\"\n"
            "Object class = \"PitchTier\"\n"
            "\n"
            "xmin = 0.0000000000000000 \n"
            "xmax = 1.0000000000000000 \n"
            "points: size = 2 \n"
            "points [1]:\n"
            "    time = 0.0000000000000000 \n" +
                value +
                "points [2]:\n"
                "    time = 0.5000000000000000 \n" +
                value);
}

TEST(WritePitchTier, PointsFollowTheModel) {
  ModelParams m;
  m.Fb = 120.0;
  m.phrases.InsertFull(PhraseCmd{0.5, 10.0, 0.4, 2.0});  // adds only from 0.5 s on
  m.tones.InsertFull(ToneCmd{0.2, 0.4, 0.3, 0.0, 0.0, 0.0, 20.0});
  const int n = 137;  // 10 ms frames of a 1.3712 s recording: step close to, not, 0.01
  const std::string text = FormatPitchTier(m, n, 0.0, 1.3712);
  std::istringstream in(text);
  std::string line;
  // The header takes six lines, the last of which announces the number of points.
  for (int k = 0; k < 6; ++k) std::getline(in, line);
  EXPECT_EQ(line, "points: size = 137 ");
  double t = 0.0;
  const double step = 1.3712 / n;
  for (int k = 1; k <= n; ++k) {
    SCOPED_TRACE(k);
    std::getline(in, line);
    ASSERT_EQ(line, "points [" + std::to_string(k) + "]:");
    double time = 0.0, value = 0.0;
    std::getline(in, line);
    ASSERT_EQ(std::sscanf(line.c_str(), "    time = %lf", &time), 1);
    std::getline(in, line);
    ASSERT_EQ(std::sscanf(line.c_str(), "    value = %lf", &value), 1);
    EXPECT_NEAR(time, t, 1e-12);
    // Closed forms of the two commands (gamma 0.9 is not reached before 0.4 s).
    auto tone = [](double x) { return x < 0 ? 0.0 : 1.0 - (1.0 + 20.0 * x) * std::exp(-20.0 * x); };
    // This is alpha * alpha * x * exp(-alpha * x) with alpha = 2. The phrase's end at 10 s lies
    // beyond the last point and needs no term.
    const double phrase = t < 0.5 ? 0.0 : 4.0 * (t - 0.5) * std::exp(-2.0 * (t - 0.5));
    // Commands add up in the logarithm of F0. About 0.1 s into the tone its response is 1 - 3 *
    // exp(-2) = 0.594, so F0 is 120 * exp(0.3 * 0.594), about 143.4 Hz.
    const double lnF0 = std::log(120.0) +
                        0.3 * (std::min(tone(t - 0.2), 0.9) - std::min(tone(t - 0.4), 0.9)) +
                        0.4 * phrase;
    EXPECT_NEAR(value, std::exp(lnF0), 1e-9);
    t += step;
  }
  EXPECT_NEAR(t, 1.3712, 1e-12);  // the last point lies one step before xmax
  // Nothing may follow the last announced point.
  EXPECT_FALSE(std::getline(in, line));
}

TEST(WritePitchTier, EdgeCases) {
  TempDir dir;
  ModelParams m;
  std::ostringstream out;
  // With zero points nothing is written and the stream stays empty; only the status tells.
  EXPECT_EQ(WritePitchTier(dir.File("none.PitchTier"), m, 0, 0.0, 1.0, out).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.PitchTier")));
  EXPECT_EQ(out.str(), "");

  const std::string one = FormatPitchTier(m, 1, 0.25, 3.0);
  const std::size_t at =
      one.find("points: size = 1 \npoints [1]:\n    time = 0.2500000000000000 \n");
  ASSERT_NE(at, std::string::npos) << one;
  double value = 0.0;
  ASSERT_EQ(std::sscanf(one.c_str() + one.find("value = "), "value = %lf", &value), 1);
  // With no commands the value is the default Fb of 150, within the rounding of exp and log.
  EXPECT_NEAR(value, 150.0, 1e-9);
  EXPECT_EQ(one.find("points [2]"), std::string::npos);
  // xmax < xmin: a negative step and falling times, still written.
  const std::string back = FormatPitchTier(m, 2, 1.0, 0.0);
  // The step is (0 - 1) / 2 = -0.5, which puts the second point at 0.5.
  EXPECT_NE(back.find("    time = 0.5000000000000000 \n"), std::string::npos);

  const std::string bad = dir.File("no/such/folder/a.PitchTier");
  const FileResult r = WritePitchTier(bad, m, 3, 0.0, 1.0, out);
  EXPECT_EQ(r.status, 0);
  // The stream is the one used for zero points, so this also confirms that nothing was added to it
  // since.
  EXPECT_EQ(out.str(), "Cannot open file " + bad + "!\n");
}

}  // namespace
}  // namespace editor
