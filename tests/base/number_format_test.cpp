#include "base/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

namespace base {
namespace {

TEST(FormatFixed, AsPrintfInTheCLocale) {
  struct Case {
    double value;
    int precision;
    const char* text;
  };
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

TEST(FormatFixed, IgnoresADecimalCommaLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  EXPECT_EQ(FormatFixed(0.5, 2), "0.50");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace base
