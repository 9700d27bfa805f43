/*
 * Checks text splitting, number parsing and the carriers of error messages on short literals. Most
 * expectations sit on the boundaries: mixed line ends, zero bytes, numbers out of range and text
 * left over after a number. The number tests contrast a parser that must use the whole text with
 * one that reports how many characters it used.
 */
#include "base/line_scanner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "base/status.h"

namespace base {
namespace {

// Copies each line out of the scanner's view and checks on the way that line numbers start at 1
// and grow by one per line.
std::vector<std::string> Lines(std::string_view text) {
  LineScanner scanner(text);
  std::vector<std::string> out;
  std::string_view line;
  while (scanner.Next(line)) {
    out.emplace_back(line);
    EXPECT_EQ(scanner.LineNumber(), static_cast<int>(out.size()));
  }
  return out;
}

TEST(LineScanner, EveryLineEndAndALastLineWithoutOne) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines(""), V{});
  EXPECT_EQ(Lines("a"), V{"a"});
  EXPECT_EQ(Lines("a\n"), V{"a"});
  EXPECT_EQ(Lines("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\rb\r"), (V{"a", "b"}));
  EXPECT_EQ(Lines("\n\n"), (V{"", ""}));
  // The first \r stands alone and ends "a"; the following \r\n is one line end and closes an empty
  // line.
  EXPECT_EQ(Lines("a\r\r\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(Lines(std::string("a\0b\n", 4)), V{std::string("a\0b", 3)});
}

TEST(TokenStream, TokensKnowTheirLines) {
  TokenStream tokens(" a\tb\n\n c\r\nd");
  EXPECT_EQ(tokens.Next(), "a");
  EXPECT_EQ(tokens.LastLine(), 1);
  EXPECT_EQ(tokens.Next(), "b");
  EXPECT_EQ(tokens.Next(), "c");
  EXPECT_EQ(tokens.LastLine(), 3);
  EXPECT_EQ(tokens.Next(), "d");
  EXPECT_EQ(tokens.LastLine(), 4);
  EXPECT_TRUE(tokens.AtEnd());
  EXPECT_EQ(tokens.Next(), "");
}

TEST(Numbers, WholeTextLocaleFree) {
  // A locale with a decimal comma, where one is installed, must change nothing.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Out of range is treated by direction: 1e999 is refused, while 1e-999 is accepted as 0.
  const Case cases[] = {
      {"1.5", true, 1.5},    {"-2", true, -2.0}, {"+3e2", true, 300.0}, {".5", true, 0.5},
      {"1,5", false, 0},     {" 1", false, 0},   {"1 ", false, 0},      {"", false, 0},
      {"0x10", false, 0},    {"inf", false, 0},  {"nan", false, 0},     {"1e999", false, 0},
      {"1e-999", true, 0.0}, {"+-1", false, 0},  {"--1", false, 0},     {"1.5.2", false, 0},
      {"abc", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double d = -99.0;
    EXPECT_EQ(ParseDouble(c.text, d), c.ok);
    if (c.ok) {
      EXPECT_EQ(d, c.value);
    }
  }
  long long i = 0;
  EXPECT_TRUE(ParseInt("-42", i));
  EXPECT_EQ(i, -42);
  EXPECT_FALSE(ParseInt("010x", i));
  EXPECT_FALSE(ParseInt("1.0", i));
  // Twenty digits, beyond the largest long long of about 9.2e18.
  EXPECT_FALSE(ParseInt("99999999999999999999", i));
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Numbers, LeadingNumberAsStrtodReadsIt) {
  struct Case {
    const char* text;
    std::size_t used;
    double value;
  };
  // `used` includes leading blanks: "  -3x" gives 2 + 2 = 4. Unlike ParseDouble, overflow is
  // accepted here and gives an infinite value, with all 6 characters of "-1e400" used.
  const Case cases[] = {
      {"12.5 rest", 4, 12.5}, {"  -3x", 4, -3.0},       {"abc", 0, 0.0}, {"", 0, 0.0},
      {"1e-400", 6, 0.0},     {"-1e400", 6, -HUGE_VAL}, {"+.5", 3, 0.5}, {"- 1", 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 0.0;
    EXPECT_EQ(ParseLeadingDouble(c.text, v), c.used);
    if (c.used > 0) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(Messages, QuotedTextIsShortAndPrintable) {
  EXPECT_EQ(QuoteForMessage("abc"), "'abc'");
  EXPECT_EQ(QuoteForMessage("a\nb\x7f"), "'a?b?'");
  // Of 30 characters the first 20 are kept, and the dots come inside the quotes.
  EXPECT_EQ(QuoteForMessage(std::string(30, 'x')), "'" + std::string(20, 'x') + "...'");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
}

TEST(Results, HoldAValueOrTheReason) {
  const Result<int> good = 5;
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 5);
  EXPECT_TRUE(good.status().ok());
  // The second text is the full message with its place, the third the bare reason; each must come
  // back separately.
  const Result<int> bad = Error(ErrorKind::kBadData, "x.PAC line 3: not a number", "not a number");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.status().kind(), ErrorKind::kBadData);
  EXPECT_EQ(bad.message(), "x.PAC line 3: not a number");
  EXPECT_EQ(bad.status().cause(), "not a number");
  EXPECT_TRUE(Status().ok());
  EXPECT_TRUE(Status().message().empty());
}

}  // namespace
}  // namespace base
