/*
 * Holds the number formatter to printf's output in the C locale, either by calling snprintf on the
 * same value or through literal text. The cases cover padding, rounding ties, huge and non-finite
 * values, and a locale whose decimal sign is a comma.
 */
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace base {
namespace {

// The text printf gives in the C locale.
std::string Printf(const char* format, double value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

TEST(FormatFixed, MatchesPrintfInTheCLocale) {
  struct Case {
    double value;
    int precision, width;
    const char* format;
  };
  // The width is a minimum: 1e20 needs 26 characters and must not be cut to 7. Negative zero keeps
  // its sign, "-0.0000".
  const Case cases[] = {
      {0.31234, 4, 7, "%7.4f"}, {-0.25, 4, 7, "%7.4f"},
      {-0.0, 4, 7, "%7.4f"},    {123.456789, 4, 8, "%8.4f"},
      {0.01, 2, 6, "%6.2f"},    {120.000008, 6, 0, "%f"},
      {1e20, 4, 7, "%7.4f"},    {0.00005, 4, 0, "%.4f"},
      {2.5, 0, 0, "%.0f"},      {static_cast<double>(0.1f), 6, 0, "%f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + std::string(" ") + std::to_string(c.value));
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.width), Printf(c.format, c.value));
  }
  // Non-finite values are padded like numbers: four blanks and "nan" fill the width of 7.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 4, 7), "    nan");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 4), "-inf");
  EXPECT_EQ(FormatInt(7, 3), "  7");
  EXPECT_EQ(FormatInt(-1234, 2), "-1234");
}

TEST(FormatFixed, HugeTiedAndNonFiniteValues) {
  struct Case {
    double value;
    int precision;
    const char* text;
  };
  // A null text means that snprintf's output is the expectation; 1e300 has 301 digits, which fit
  // the 400 characters below.
  const Case cases[] = {
      {0.31, 6, "0.310000"},
      {-2.5, 0, "-2"},  // ties to even, as printf
      {1e300, 0, nullptr},
      {123.456789f, 6, "123.456787"},
      {0.1, 16, "0.1000000000000000"},
      {std::numeric_limits<double>::infinity(), 6, "inf"},
      {-std::numeric_limits<double>::infinity(), 6, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 6, "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.*f", c.precision, c.value);
    EXPECT_EQ(FormatFixed(c.value, c.precision), c.text != nullptr ? c.text : expected);
  }
}

TEST(FormatFixed, KeepsThePointUnderADecimalCommaLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  const std::string text = FormatFixed(1.5, 2);
  // Restored before the check, so later tests see the earlier locale whatever the result.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "1.50");
}

}  // namespace
}  // namespace base
