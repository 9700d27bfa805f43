// The writers of results for other tools: TextGrids with point and interval tiers, TSV and
// CSV tables, JSON.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "formats/json_writer.h"
#include "formats/table.h"
#include "formats/textgrid.h"
#include "formats/textgrid_writer.h"

namespace formats {
namespace {

// The flag after the name chooses the kind of tier: true uses the last list, the points, and false
// the list of intervals. The phrase tier has a time of negative zero and a text with quotes; the
// accent tier leaves gaps before, between and after its intervals.
textgrid::Grid TwoTierGrid() {
  textgrid::Grid grid{0.0, 2.0, {}};
  grid.tiers.push_back({"phrase", true, {}, {{-0.0, "0.500"}, {1.25, "say \"hi\""}}});
  grid.tiers.push_back({"accent", false, {{0.3, 0.6, "0.250"}, {1.0, 1.5, "-0.125"}}, {}});
  return grid;
}

TEST(TextGridWriter, WritesPraatsLongTextFormat) {
  const std::string text = textgrid::Format(TwoTierGrid());
  // rfind from position 0 can match nowhere but at the start, so this asks whether the text begins
  // with the header.
  EXPECT_EQ(text.rfind("File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n", 0), 0u);
  EXPECT_NE(text.find("size = 2 \nitem []: \n"), std::string::npos);
  EXPECT_NE(text.find("class = \"TextTier\" \n        name = \"phrase\" \n"), std::string::npos);
  EXPECT_NE(text.find("points: size = 2 \n"), std::string::npos);
  // A quote inside a text is doubled, as Praat writes it.
  EXPECT_NE(text.find("mark = \"say \"\"hi\"\"\" \n"), std::string::npos);
  // Gaps become empty intervals: 0-0.3, 0.3-0.6, 0.6-1, 1-1.5, 1.5-2.
  EXPECT_NE(text.find("intervals: size = 5 \n"), std::string::npos);
}

TEST(TextGridWriter, IntervalTierReadsBackThroughTheTierReader) {
  // Tiers are counted from 0 here, so 1 selects the accent tier.
  const auto tier = textgrid::Parse(textgrid::Format(TwoTierGrid()), "g.TextGrid", 1);
  ASSERT_TRUE(tier.ok());
  ASSERT_TRUE(tier->found);
  EXPECT_TRUE(tier->warnings.empty());
  ASSERT_EQ(tier->intervals.size(), 5u);
  // Two intervals were given and five come back, the empty ones filling 0 to 0.3, 0.6 to 1 and 1.5
  // to 2.
  const float ends[] = {0.3f, 0.6f, 1.0f, 1.5f, 2.0f};
  const char* texts[] = {"", "0.250", "", "-0.125", ""};
  float start = 0.0f;
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(tier->intervals[k].xminS, start);
    EXPECT_FLOAT_EQ(tier->intervals[k].xmaxS, ends[k]);
    EXPECT_EQ(tier->intervals[k].text, texts[k]);
    start = ends[k];
  }
}

// However the given intervals overlap or overrun, the written tier has to cover the domain from 0
// to 2 without gaps.
TEST(TextGridWriter, IntervalsThatWouldBreakTheTierAreCut) {
  struct Case {
    const char* name;
    std::vector<textgrid::GridInterval> given;
    std::string intervals;  // the size line
  };
  // The sizes include the empty intervals that fill gaps. With b from 0.3 to 0.4 inside a from 0.2
  // to 0.8, b goes and 0-0.2, 0.2-0.8 and 0.8-2 remain, so 3. The third row is cut at the domain's
  // ends to 0-0.5 and 1.5-2, with one empty interval between them, again 3.
  const Case kCases[] = {
      {"overlap cut to what is left", {{0.2, 0.8, "a"}, {0.5, 1.2, "b"}}, "size = 4 "},
      {"inside the one before: dropped", {{0.2, 0.8, "a"}, {0.3, 0.4, "b"}}, "size = 3 "},
      {"beyond the domain: cut", {{-1.0, 0.5, "a"}, {1.5, 9.0, "b"}}, "size = 3 "},
      {"of no length: dropped", {{0.5, 0.5, "a"}}, "size = 1 "},
      {"none: one empty interval", {}, "size = 1 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const textgrid::Grid grid{0.0, 2.0, {{"t", false, c.given, {}}}};
    const std::string text = textgrid::Format(grid);
    EXPECT_NE(text.find("intervals: " + c.intervals), std::string::npos) << text;
    // The intervals still follow each other without a gap and cover the domain.
    const auto tier = textgrid::Parse(text, "g", 1);
    ASSERT_TRUE(tier.ok());
    // Carries the end of the previous interval: the next must start there, have a length above 0,
    // and the last must end at 2.
    float at = 0.0f;
    for (const auto& i : tier->intervals) {
      EXPECT_FLOAT_EQ(i.xminS, at);
      EXPECT_GT(i.xmaxS, i.xminS);
      at = i.xmaxS;
    }
    EXPECT_FLOAT_EQ(at, 2.0f);
  }
}

TEST(TextGridWriter, NumbersIgnoreTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the next setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = old ? old : "C";
  // This locale writes a decimal comma. It may not be installed, in which case the call changes
  // nothing and the test is skipped.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  const std::string text = textgrid::Format(TwoTierGrid());
  // Restored before the checks, since the locale belongs to the whole process and later tests
  // would inherit it.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(text.find("xmax = 1.5 \n"), std::string::npos);
  EXPECT_EQ(text.find("1,5"), std::string::npos);
}

TEST(TableWriter, QuotesOnlyWhatNeedsIt) {
  // A field is quoted if it contains the separator in use, a quote or a line break, and quotes
  // inside it are doubled. The comma therefore needs quotes in the CSV alone and the tab in the
  // TSV alone.
  const table::Table t{{"kind", "note"},
                       {{"phrase", "plain"},
                        {"accent", "a,b"},
                        {"accent", "tab\there"},
                        {"phrase", "say \"x\""},
                        {"phrase", "two\nlines"}}};
  EXPECT_EQ(table::Format(t, table::Separator::kComma),
            "kind,note\nphrase,plain\naccent,\"a,b\"\naccent,tab\there\n"
            "phrase,\"say \"\"x\"\"\"\nphrase,\"two\nlines\"\n");
  EXPECT_EQ(table::Format(t, table::Separator::kTab),
            "kind\tnote\nphrase\tplain\naccent\ta,b\naccent\t\"tab\there\"\n"
            "phrase\t\"say \"\"x\"\"\"\nphrase\t\"two\nlines\"\n");
}

// Case does not matter, and "csv" without a dot is a name and no extension, so it gets tabs.
TEST(TableWriter, SeparatorFollowsTheExtension) {
  EXPECT_EQ(table::SeparatorForPath("x.csv"), table::Separator::kComma);
  EXPECT_EQ(table::SeparatorForPath("x.CSV"), table::Separator::kComma);
  EXPECT_EQ(table::SeparatorForPath("x.tsv"), table::Separator::kTab);
  EXPECT_EQ(table::SeparatorForPath("csv"), table::Separator::kTab);
}

TEST(JsonWriter, NestsAndSeparatesValues) {
  json::Writer w;
  // Inside an object a Key call precedes each value, and each Begin is closed by its matching End.
  // The writer adds commas, line breaks and indentation itself.
  w.BeginObject();
  w.Key("a");
  w.Number(0.1);
  w.Key("list");
  w.BeginArray();
  w.Integer(-3);
  w.Bool(true);
  w.Null();
  w.BeginObject();
  w.EndObject();
  w.EndArray();
  w.Key("empty");
  w.BeginArray();
  w.EndArray();
  w.EndObject();
  // Empty arrays and objects stay on one line, and a line end follows once the outermost value is
  // closed.
  EXPECT_EQ(w.Text(),
            "{\n  \"a\": 0.1,\n  \"list\": [\n    -3,\n    true,\n    null,\n    {}\n  ],\n"
            "  \"empty\": []\n}\n");
}

TEST(JsonWriter, WritesOnlyValidJson) {
  struct Case {
    const char* name;
    std::string text;
    std::string quoted;
  };
  // Bytes that are not valid UTF-8 are replaced one by one with U+FFFD, the bytes EF BF BD. The
  // cut sequence E2 82 therefore gives two of them, and so does C0 AF, an encoding of "/" that is
  // longer than UTF-8 allows.
  const Case kCases[] = {
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control characters", std::string("\n\t\x01", 3), "\"\\n\\t\\u0001\""},
      {"UTF-8 kept", "\xC3\xA4", "\"\xC3\xA4\""},
      {"a stray byte", "a\xFF", "\"a\xEF\xBF\xBD\""},
      {"a cut sequence", "\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"an overlong form", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json::Quote(c.text), c.quoted);
  }
  json::Writer w;
  w.BeginArray();
  // JSON has no notation for NaN or infinity, so both become null; 1e300 is finite and stays a
  // number.
  w.Number(std::numeric_limits<double>::quiet_NaN());
  w.Number(std::numeric_limits<double>::infinity());
  w.Number(1e300);
  w.EndArray();
  EXPECT_EQ(w.Text(), "[\n  null,\n  null,\n  1e+300\n]\n");
}

}  // namespace
}  // namespace formats
