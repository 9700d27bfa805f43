/*
 * Feeds small texts to the parser of value files and to the two readers built on it. Parse turns a
 * text into numbered lines of values; Commands cuts those values into groups of a given size, and
 * ParamsOf takes Fb and gamma from them. Odd words become zeros and a bad Fb a problem text, so
 * the parse itself succeeds in each table case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/csv_set.h"
#include "utf16.h"

namespace formats::csv_set {
namespace {

// The value lines as text: "<number>:<values joined by ','>;" so that a failure shows all.
std::string Shown(const ValueFile& file) {
  std::string out;
  for (const ValueLine& line : file.lines) {
    out += std::to_string(line.number) + ":";
    for (std::size_t i = 0; i < line.values.size(); ++i) {
      // std::to_string prints six decimals, so 0.3 shows as 0.300000 and a smaller difference
      // stays unseen.
      out += (i > 0 ? "," : "") + std::to_string(line.values[i]);
    }
    out += ";";
  }
  return out;
}

struct Case {
  const char* name;
  std::string text;
  std::string lines;
};

// A number is read from the front of a word: "1x" gives 1, and a vertical tab after the 5 leaves
// it 5, while one before it gives 0. Runs of separators make no empty values, but a line of commas
// alone still counts as a line.
const Case kCases[] = {
    {"empty", "", ""},
    {"blank lines are not counted", "\n  \n\t\n1 2\n", "1:1.000000,2.000000;"},
    {"separators", "0.25, 0.3,,\t2\n", "1:0.250000,0.300000,2.000000;"},
    {"garbage counts as 0", "abc 1x -\n", "1:0.000000,1.000000,0.000000;"},
    {"separators only", ",,,,\n", "1:;"},
    {"not finite", "nan inf -inf 1e999 1e-999\n",
     "1:0.000000,0.000000,0.000000,0.000000,0.000000;"},
    {"control bytes are no blanks", "\v5 5\v\n", "1:0.000000,5.000000;"},
    {"crlf", "1 2\r\n3\r\n", "1:1.000000,2.000000;2:3.000000;"},
    {"cr-only ends", "120 0.8\r140 0.7\r", "1:120.000000,0.800000;2:140.000000,0.700000;"},
    {"utf-8 byte-order mark",
     "\xEF\xBB\xBF"
     "120, 0.8\n",
     "1:120.000000,0.800000;"},
    {"utf-16", testing::Utf16(u"120, 0.8\n140\n"), "1:120.000000,0.800000;2:140.000000;"},
    {"huge line", std::string(100000, ',') + "7\n", "1:7.000000;"},
    {"huge number", std::string(5000, '9') + "\n", "1:0.000000;"},
};

TEST(CsvSetParse, LinesAndValues) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const base::Result<ValueFile> file = Parse(c.text, "a.csv");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(Shown(*file), c.lines);
  }
}

// The ten values make one tone of seven and a rest of three that spans both lines; in phrases of
// three they give 3 + 3 + 3 + 1, so four groups.
TEST(CsvSetCommands, GroupsRunOverLinesAndTheLastMayBeShort) {
  const ValueFile file = *Parse("0.3,0.6,0.25,0.9,1.1,0.2,18,1.5\n1.7 0.4\n", "a_tone.csv");
  const std::vector<std::vector<double>> tones = Commands(file, kToneFields);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0], (std::vector<double>{0.3, 0.6, 0.25, 0.9, 1.1, 0.2, 18}));
  EXPECT_EQ(tones[1], (std::vector<double>{1.5, 1.7, 0.4}));
  EXPECT_EQ(Commands(file, kPhraseFields).size(), 4u);
  EXPECT_TRUE(Commands(*Parse(",,\n", "a.csv"), kPhraseFields).empty());
}

TEST(CsvSetParams, LaterLinesOverrideAndBadFbIsRefused) {
  struct ParamCase {
    const char* name;
    std::string text;
    double fb, gamma;
    bool fbSet, gammaSet, empty;
    std::string problem;
  };
  // 130 and 0.9 stand until a line sets them. A refused Fb keeps the former one, but the rest of
  // its line still counts: "-5 0.4" after "120" leaves Fb at 120 and sets gamma to 0.4.
  const ParamCase cases[] = {
      {"empty", "", 130.0, 0.9, false, false, true, ""},
      {"blank", "\n \n", 130.0, 0.9, false, false, true, ""},
      {"both", "120, 0.8\n", 120.0, 0.8, true, true, false, ""},
      {"later line wins", "120 0.8\n140 0.7 99\n", 140.0, 0.7, true, true, false, ""},
      {"negative Fb", "120\n-5 0.4\n", 120.0, 0.4, true, true, false,
       "a_param.csv:2: Fb must be above 0 Hz, found -5.000000"},
      {"no number", "abc\n", 130.0, 0.9, false, false, false,
       "a_param.csv:1: Fb must be above 0 Hz, found 0.000000"},
      {"separators only", ",\n", 130.0, 0.9, false, false, false, ""},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Params p = ParamsOf(*Parse(c.text, "a_param.csv"), "a_param.csv");
    EXPECT_EQ(p.fbHz, c.fb);
    EXPECT_EQ(p.gamma, c.gamma);
    EXPECT_EQ(p.fbSet, c.fbSet);
    EXPECT_EQ(p.gammaSet, c.gammaSet);
    EXPECT_EQ(p.empty, c.empty);
    EXPECT_EQ(p.problem, c.problem);
  }
}

TEST(CsvSetRead, MissingFile) {
  const base::Result<ValueFile> r = Read("/nonexistent/a_tone.csv");
  EXPECT_EQ(r.status().kind(), base::ErrorKind::kNotFound);
}

}  // namespace
}  // namespace formats::csv_set
