/*
 * Pins down the text Format writes for a PitchTier, down to the blank before each line end, and
 * checks that Write puts exactly that text into a file or leaves no file when it cannot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "base/files.h"
#include "formats/pitch_tier.h"

namespace formats::pitch_tier {
namespace {

// Sixteen decimals show the stored double and not the number as typed, so 123.456 appears as
// 123.4560000000000031. Points are numbered from 1.
TEST(PitchTierFormat, ExactBytes) {
  const PitchTier tier{0.0, 1.5, {{0.0, 100.0}, {0.75, 123.456}}};
  EXPECT_EQ(Format(tier),
            "File type = \"ooTextFile\"\n"
            "Object class = \"PitchTier\"\n"
            "\n"
            "xmin = 0.0000000000000000 \n"
            "xmax = 1.5000000000000000 \n"
            "points: size = 2 \n"
            "points [1]:\n"
            "    time = 0.0000000000000000 \n"
            "    value = 100.0000000000000000 \n"
            "points [2]:\n"
            "    time = 0.7500000000000000 \n"
            "    value = 123.4560000000000031 \n");
}

TEST(PitchTierFormat, NoPointsAndNonFiniteValues) {
  const std::string empty = Format(PitchTier{0.0, 1.0, {}});
  EXPECT_NE(empty.find("points: size = 0 \n"), std::string::npos);
  // Without points the size line is still written, but no point block follows it.
  EXPECT_EQ(empty.find("points ["), std::string::npos);
  // An infinite value is written as "inf" and not refused; the writer does no checking of its own
  // here.
  const std::string odd =
      Format(PitchTier{0.0, 1.0, {{0.5, std::numeric_limits<double>::infinity()}}});
  EXPECT_NE(odd.find("    value = inf \n"), std::string::npos) << odd;
}

TEST(PitchTierWrite, ReplacesWholeOrNotAtAll) {
  base::ScopedTempDir dir("pitch-tier-test");
  const PitchTier tier{0.0, 1.0, {{0.5, 110.0}}};
  const std::string path = dir.File("a.PitchTier");
  ASSERT_TRUE(Write(path, tier).ok());
  EXPECT_EQ(*base::ReadWholeFile(path), Format(tier));
  // The missing directory "none" makes the write fail.
  const std::string bad = dir.File("none/a.PitchTier");
  EXPECT_EQ(Write(bad, tier).message(), "Cannot write " + bad + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(bad));
}

}  // namespace
}  // namespace formats::pitch_tier
