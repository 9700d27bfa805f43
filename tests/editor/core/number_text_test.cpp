/*
 * Checks the conversion of numbers to text and back. Formatting either follows printf or rounds
 * and shortens for reading; parsing either takes a numeric prefix and reports its length or
 * accepts only a whole text. The results must not change with the C locale, whose decimal sign may
 * be a comma.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace editor {
namespace {

TEST(NumberText, FormatMatchesPrintf) {
  const double values[] = {0.0,      -0.2,    0.35,       20.0,     150.0,
                           -0.00004, 0.00005, 1234.56789, -12345.5, 1e-20};
  for (double v : values) {
    // The first element names std::pair, which gives the bare braces after it their type.
    for (const auto& [precision, width] : {std::pair{4, 7}, {4, 8}, {2, 6}, {1, 5}, {16, 0}}) {
      char expected[128];
      std::snprintf(expected, sizeof expected, "%*.*f", width, precision, v);
      EXPECT_EQ(FormatFixed(v, precision, width), expected) << v;
    }
  }
  EXPECT_EQ(FormatInt(312, 4), " 312");
  // The width is a minimum, so a longer number is not cut.
  EXPECT_EQ(FormatInt(12345, 2), "12345");
  EXPECT_EQ(FormatInt(-3, 3), " -3");
}

TEST(NumberText, RoundedForReading) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // Trailing zeros go, and the point with them: 149.96 rounds to 150.0 and reads 150. A value
  // rounded to zero loses its sign. -1.25 is an exact tie and goes to the even digit.
  const Case cases[] = {
      {0.123456789012345, 3, "0.123"},
      {0.98765432109876, 4, "0.9877"},
      {149.96, 1, "150"},
      {-0.00004, 4, "0"},
      {0.5, 3, "0.5"},
      {-1.25, 1, "-1.2"},
      {2.0, 3, "2"},
      {123.04, 1, "123"},
      {-0.30000000000004, 4, "-0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatRounded(c.value, c.decimals), c.text);
  }
}

TEST(NumberText, IgnoresTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string returned here.
  const std::string saved = old != nullptr ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_EQ(FormatFixed(1.5, 2), "1.50");
  double v = 0.0;
  EXPECT_EQ(ParseDoublePrefix("1.5", v), 3u);
  EXPECT_EQ(v, 1.5);
  // The locale belongs to the whole process and would carry over into later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

struct ParseCase {
  const char* text;
  std::size_t used;
  double value;
};

TEST(NumberText, ParsePrefixLikeStrtod) {
  // A length of 0 means no number. An exponent without digits stays unread, so 1e uses one
  // character.
  const ParseCase cases[] = {
      {"12abc", 2, 12.0}, {"+0.5", 4, 0.5},       {"-1e3,", 4, -1000.0}, {".25", 3, 0.25},
      {"abc", 0, 0.0},    {"", 0, 0.0},           {"+-1", 0, 0.0},       {"--1", 0, 0.0},
      {"1e", 1, 1.0},     {"1e999", 5, HUGE_VAL}, {"1e-999", 6, 0.0},    {"-", 0, 0.0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 0.0;
    EXPECT_EQ(ParseDoublePrefix(c.text, v), c.used);
    EXPECT_EQ(v, c.value);
  }
  double v = 0.0;
  EXPECT_FALSE(ParseDouble("inf", v));
  EXPECT_FALSE(ParseDouble("nan", v));
  EXPECT_FALSE(ParseDouble("1.5x", v));
  EXPECT_TRUE(ParseDouble("-1.5e2", v));
  EXPECT_EQ(v, -150.0);
  long long n = 0;
  // Too large is a failure here, whereas 1e999 above is read as HUGE_VAL.
  EXPECT_FALSE(ParseInt("99999999999999999999", n));
  EXPECT_FALSE(ParseInt("12.5", n));
  EXPECT_TRUE(ParseInt("+12", n));
  EXPECT_EQ(n, 12);
}

}  // namespace
}  // namespace editor
