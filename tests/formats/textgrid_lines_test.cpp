// Interval texts that span lines, as segmentation tools write them: every later interval
// keeps its own times and text.
#include <gtest/gtest.h>

#include <string>

#include "formats/textgrid.h"

namespace {

TEST(TextGridLines, ALabelAcrossLinesLeavesTheNextIntervalsInPlace) {
  const std::string text =
      "intervals: size = 3\n"
      "intervals [1]:\nxmin = 0\nxmax = 0.5\ntext = \"two\nlines\"\n"
      "intervals [2]:\nxmin = 0.5\nxmax = 1.25\ntext = \"three\n\nlines\"\n"
      "intervals [3]:\nxmin = 1.25\nxmax = 2\ntext = \"one\"\n";
  const base::Result<formats::textgrid::IntervalTier> tier =
      formats::textgrid::Parse(text, "t.TextGrid", 1);
  ASSERT_TRUE(tier.ok());
  ASSERT_EQ(tier->intervals.size(), 3u);
  EXPECT_EQ(tier->intervals[0].text, "two\nlines");
  EXPECT_EQ(tier->intervals[1].text, "three\n\nlines");
  EXPECT_EQ(tier->intervals[2].text, "one");
  EXPECT_EQ(tier->intervals[2].xminS, 1.25f);
  EXPECT_EQ(tier->intervals[2].xmaxS, 2.0f);
  EXPECT_TRUE(tier->warnings.empty());
}

}  // namespace
