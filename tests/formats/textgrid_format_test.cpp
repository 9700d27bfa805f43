/*
 * Tests the TextGrid parser on long-format text, most of it put together by Tier and Iv so that
 * the line numbers in the warnings can be worked out. Parse does not fail on damaged text: it
 * returns the intervals it could read and puts the reasons into warnings. A last test covers Read,
 * where a file that cannot be opened is a real error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "formats/textgrid.h"
#include "utf16.h"

namespace formats::textgrid {
namespace {

// A long-format interval tier whose size line is line 4.
std::string Tier(const std::string& size, const std::string& intervals) {
  return "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n        intervals: size = " +
         size + " \n" + intervals;
}

std::string Iv(int k, const char* xmin, const char* xmax, const std::string& text) {
  return "        intervals [" + std::to_string(k) + "]:\n            xmin = " + xmin +
         " \n            xmax = " + xmax + " \n            text = " + text + " \n";
}

struct Case {
  const char* name;
  std::string text;
  bool found;
  // The count as the size line gives it, even if negative or larger than the intervals that
  // follow; 0 if it is no number.
  int announced;
  std::vector<std::string> texts;
  std::vector<std::string> warnings;
};

// Must stand above kCases, which uses it: globals of one source file are initialized in the order
// of their definition.
const std::string kHugeLine(2'000'000, 'g');

// An interval with a bad time is still kept. One without quotes shows the text of the interval
// before it, hence "a" twice. An unclosed quote takes the rest of its line, with the space that Iv
// adds, and gives no warning.
const Case kCases[] = {
    {"empty", "", false, 0, {}, {"t.TextGrid: no interval tier 1"}},
    {"garbage",
     std::string("\x00\x01\xff\xfe\x80 binary \x00\n\x7f", 15),
     false,
     0,
     {},
     {"t.TextGrid: no interval tier 1"}},
    {"count that lies",
     Tier("3", Iv(1, "0", "1", "\"a\"")),
     true,
     3,
     {"a"},
     {"t.TextGrid:8: the file ends in interval 2 of 3"}},
    {"cut inside an interval",
     Tier("1", "        intervals [1]:\n  xmin = 1\n"),
     true,
     1,
     {},
     {"t.TextGrid:6: the file ends in interval 1 of 1"}},
    {"negative count",
     Tier("-3", Iv(1, "0", "1", "\"a\"")),
     true,
     -3,
     {},
     {"t.TextGrid:4: expected an interval count, found '-3'"}},
    {"count not a number",
     Tier("many", Iv(1, "0", "1", "\"a\"")),
     true,
     0,
     {},
     {"t.TextGrid:4: expected an interval count, found 'many'"}},
    {"bad times and no quotes",
     Tier("2", Iv(1, "x", "1", "\"a\"") + Iv(2, "1", "soon", "unquoted")),
     true,
     2,
     {"a", "a"},
     {"t.TextGrid:6: interval 1: xmin is no number", "t.TextGrid:11: interval 2: xmax is no number",
      "t.TextGrid:12: interval 2: the text has no quotes"}},
    {"cr-only ends",
     "intervals: size = 2\rh\rxmin = 0\rxmax = 1\rtext = \"a b\"\rh\rxmin = 1\rxmax = 2\rtext = "
     "\"\"\r",
     true,
     2,
     {"a b", ""},
     {}},
    {"utf-16 big endian",
     testing::Utf16(u"intervals: size = 1\nh\nxmin = 0\nxmax = 1\ntext = \"\u65e5\u672c\"\n", true),
     true,
     1,
     {"\xE6\x97\xA5\xE6\x9C\xAC"},
     {}},
    {"huge line before the tier",
     kHugeLine + "\n" + Tier("1", Iv(1, "0", "1", "\"a\"")),
     true,
     1,
     {"a"},
     {}},
    {"unclosed quote", Tier("1", Iv(1, "0", "1", "\"a b")), true, 1, {"a b "}, {}},
};

TEST(TextGridParse, OddInputGivesWhatCanBeReadAndSaysWhy) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const base::Result<IntervalTier> tier = Parse(c.text, "t.TextGrid", 1);
    ASSERT_TRUE(tier.ok());
    EXPECT_EQ(tier->found, c.found);
    EXPECT_EQ(tier->announced, c.announced);
    std::vector<std::string> texts;
    for (const Interval& iv : tier->intervals) texts.push_back(iv.text);
    EXPECT_EQ(texts, c.texts);
    // The whole list is compared, so an extra warning fails the test as much as a missing one.
    EXPECT_EQ(tier->warnings, c.warnings);
  }
}

TEST(TextGridParse, PointTiersDoNotCount) {
  const std::string text = Tier("1", Iv(1, "0", "0.5", "\"first\"")) +
                           "        points: size = 1\n        points [1]:\n"
                           "            number = 0.2\n            mark = \"p\"\n" +
                           "        intervals: size = 1\n" + Iv(1, "0.25", "1.5", "\"second\"");
  // Asks for the second interval tier, which is the third tier in the text.
  const IntervalTier tier = *Parse(text, "t.TextGrid", 2);
  ASSERT_EQ(tier.intervals.size(), 1u);
  EXPECT_EQ(tier.intervals[0].text, "second");
  // 0.25 and 1.5 are exact in binary, so plain equality holds.
  EXPECT_EQ(tier.intervals[0].xminS, 0.25f);
  EXPECT_EQ(tier.intervals[0].xmaxS, 1.5f);
  EXPECT_TRUE(tier.warnings.empty());
}

TEST(TextGridRead, FileErrorsComeFromTheFileReader) {
  base::ScopedTempDir dir("textgrid-test");
  const std::string missing = dir.File("none.TextGrid");
  const base::Result<IntervalTier> r = Read(missing, 1);
  EXPECT_EQ(r.status().kind(), base::ErrorKind::kNotFound);
  EXPECT_EQ(r.status().cause(), "No such file or directory");
}

}  // namespace
}  // namespace formats::textgrid
