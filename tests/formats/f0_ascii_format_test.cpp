/*
 * Checks the text written for F0 frames, from an empty list to values that need rounding.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formats/f0_ascii.h"

namespace {

using F0AsciiLine = formats::F0AsciiFrame;

TEST(FormatF0Ascii, SixDecimalsPerNumberOneLinePerFrame) {
  struct Case {
    const char* name;
    std::vector<F0AsciiLine> lines;
    const char* text;
  };
  // Rounding may carry into the whole part: 99.9999996 is written as 100.000000, while 0.0000004
  // falls to 0.000000. No frames give an empty text, without a line end.
  const Case cases[] = {
      {"no frames", {}, ""},
      {"unvoiced and voiced",
       {{0.0, 0.0, 2500.0, 0.4}, {123.456789, 1.0, 10000.0, 0.9}},
       "0.000000 0.000000 2500.000000 0.400000\n"
       "123.456789 1.000000 10000.000000 0.900000\n"},
      {"rounded to six decimals",
       {{99.9999996, 1.0, 0.0000004, 1.0 / 3.0}},
       "100.000000 1.000000 0.000000 0.333333\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formats::FormatF0Ascii(c.lines), c.text);
  }
}

}  // namespace
