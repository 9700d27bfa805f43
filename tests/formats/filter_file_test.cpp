/*
 * Checks the parser of filter files, which looks for a marker line, reads the filter order from
 * the line after it, and then takes one coefficient from the second line of each label and value
 * pair. The order also goes out through a pointer, so that it is known even when a coefficient
 * then fails.
 */
#include "formats/filter_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formats {
namespace {

TEST(ParseFilterFile, ReadsThePairsAfterTheMarker) {
  // Lines longer than any buffer count as one line each: the label of the first pair
  // and the marker line are 300 characters long.
  const std::string label(300, 'x');
  // Only the start of a number line counts: " 3 taps" is order 3 and "-0.5 trailing text" is -0.5.
  // The marker is found behind other text on its line, and "tail" after the third pair is ignored.
  const std::string text = "about\r\n" + label + " ORDER OF ZERO FACTOR\r\n 3 taps\r\n" + label +
                           "\r\n0.25\r\nlabel\r\n  -0.5 trailing text\r\nlabel\r\n1e-1\r\ntail\r\n";
  int order = 0;
  const base::Result<FilterFile> r = ParseFilterFile(text, "f.fir", 501, &order);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(order, 3);
  EXPECT_EQ(r->coefficients, (std::vector<float>{0.25f, -0.5f, 0.1f}));
}

TEST(ParseFilterFile, BadFiles) {
  struct Case {
    const char* name;
    std::string text;
    int order;  // told before the fault
    std::string message;
  };
  // An order that is absent or out of range is told as 0. A coefficient that is nan or too large
  // for a float, such as 1e39, is reported as missing, just like one whose line is absent.
  const Case cases[] = {
      {"empty", "", 0, "f.fir: no line \"ORDER OF ZERO FACTOR\""},
      {"garbage", std::string("\x7f\0\xff\n\x01", 5), 0, "f.fir: no line \"ORDER OF ZERO FACTOR\""},
      {"marker at the end", "ORDER OF ZERO FACTOR", 0,
       "f.fir: no filter order after \"ORDER OF ZERO FACTOR\""},
      {"order a word", "ORDER OF ZERO FACTOR\nthree\n", 0,
       "f.fir: no filter order after \"ORDER OF ZERO FACTOR\""},
      {"order negative", "ORDER OF ZERO FACTOR\n-3\n", 0,
       "f.fir: filter order -3 is not between 1 and 501"},
      {"order beyond any integer", "ORDER OF ZERO FACTOR\n99999999999999999999\n", 0,
       "f.fir: filter order 99999999999999999999 is not between 1 and 501"},
      {"cut short", "ORDER OF ZERO FACTOR\n2\na\n0.1\nb\n", 2,
       "f.fir: coefficient 2 of 2 is missing"},
      {"nan", "ORDER OF ZERO FACTOR\n2\na\n0.1\nb\nnan\n", 2,
       "f.fir: coefficient 2 of 2 is missing"},
      {"beyond single precision", "ORDER OF ZERO FACTOR\n1\na\n1e39\n", 1,
       "f.fir: coefficient 1 of 1 is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at -1, a value no case expects, so that a 0 must have been written by the parser.
    int order = -1;
    const base::Result<FilterFile> r = ParseFilterFile(c.text, "f.fir", 501, &order);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().kind(), base::ErrorKind::kBadData);
    EXPECT_EQ(r.message(), c.message);
    EXPECT_EQ(order, c.order);
  }
}

}  // namespace
}  // namespace formats
