// The short text and binary TextGrid forms on odd input: what can be read, and why the
// rest could not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "formats/textgrid.h"

namespace formats::textgrid {
namespace {

const std::string kHead = "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n";

// Puts the start time 0, the end time 2 and the flag that tiers exist before the given text, which
// must therefore begin with the number of tiers.
std::string ShortGrid(const std::string& tiers) { return kHead + "0\n2\n<exists>\n" + tiers; }

TEST(TextGridShort, OddInputGivesWhatCanBeReadAndSaysWhy) {
  const std::string binary =
      *base::ReadWholeFile(std::string(TEST_DATA_DIR) + "/tierconv/every-form-binary.TextGrid");
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> texts;
    std::vector<std::string> warnings;
  };
  // The first label reads like the size line of the long form and must stay a label. Warnings here
  // carry no line number, and they count tiers of every kind: interval tier 1 of the binary file
  // is reported as tier 2. Cutting 30 bytes off that file ends it within the third interval, so
  // the two before it remain.
  const Case cases[] = {
      {"a label that looks like a size line",
       ShortGrid("1\n\"IntervalTier\"\n\"w\"\n0\n2\n1\n0\n2\n\"intervals: size = 9\"\n"),
       {"intervals: size = 9"},
       {}},
      {"count that lies",
       ShortGrid("1\n\"IntervalTier\"\n\"w\"\n0\n2\n3\n0\n1\n\"a\"\n1\n2\n\"b\"\n"),
       {"a", "b"},
       {"t.TextGrid: the file ends in interval 3 of 3 of tier 1"}},
      {"unknown tier class",
       ShortGrid("1\n\"Tier\"\n\"w\"\n0\n2\n0\n"),
       {},
       {"t.TextGrid: tier 1 is of the unknown class 'Tier'"}},
      {"no tiers", kHead + "0\n2\n<absent>\n", {}, {"t.TextGrid: no interval tier 1"}},
      {"header not numbers",
       kHead + "0\nsoon\n",
       {},
       {"t.TextGrid: the TextGrid's header is cut short or not in its layout"}},
      {"binary cut in the last interval",
       binary.substr(0, binary.size() - 30),
       {"say \"hi\"", "two\nlines"},
       {"t.TextGrid: the file ends in interval 3 of 3 of tier 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text and binary input go through the same call, with nothing to say which form it is; Parse
    // has to find out from the content.
    const base::Result<IntervalTier> tier = Parse(c.text, "t.TextGrid", 1);
    ASSERT_TRUE(tier.ok());
    std::vector<std::string> texts;
    for (const Interval& iv : tier->intervals) texts.push_back(iv.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(tier->warnings, c.warnings);
  }
}

}  // namespace
}  // namespace formats::textgrid
