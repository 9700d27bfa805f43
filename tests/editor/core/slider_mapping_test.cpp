/*
 * Checks the conversion between a value in a range and an integer slider position, in both
 * directions. ValueToSliderPosition truncates, holds the result within the slider and returns no
 * position when the range is empty or the value is not finite. SliderPositionToValue is its
 * inverse, and the last test sends every position of a long slider through both. The sign of the
 * direction argument decides which end of the slider stands for the lower value.
 */
#include "core/slider_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace editor;

namespace {

// A positive direction puts the lower value at position 0.
constexpr int kHorizontal = 1;
// A negative direction puts the upper value at position 0, so the slider's top is the largest
// value. The table below shows that 0 acts the same way.
constexpr int kVertical = -1;

struct ToSliderCase {
  const char* name;
  double value;
  int posMax;
  double lower, upper;
  int direction;
  int expected;
};

// Values outside the range are held at the nearer end, even 1e300, so they must be limited before
// becoming integers. A reversed range still works: 0.25 in 1..0 is (0.25 - 1) / (0 - 1) = 0.75 of
// the way, position 75.
const ToSliderCase kToSlider[] = {
    {"time at lower end", -5.4, 2000, -5.4, 7.3, kHorizontal, 0},
    {"time at upper end", 7.3, 2000, -5.4, 7.3, kHorizontal, 2000},
    {"time in the middle", 0.95, 2000, -5.4, 7.3, kHorizontal, 1000},
    {"amplitude 2 at the top", 2.0, 100, -2.0, 2.0, kVertical, 0},
    {"amplitude -2 at the bottom", -2.0, 100, -2.0, 2.0, kVertical, 100},
    {"amplitude 0 in the middle", 0.0, 100, -2.0, 2.0, kVertical, 50},
    // trunc toward zero: 100 + trunc(-100 * 0.3333) = 100 - 33
    {"vertical truncates toward zero", -2.0 + 4.0 / 3.0, 100, -2.0, 2.0, kVertical, 67},
    {"horizontal truncates toward zero", 0.0999, 100, 0.0, 1.0, kHorizontal, 9},
    {"zero direction is vertical", 400.0, 100, 50.0, 400.0, 0, 0},
    {"beyond the upper end stays at the end", 1000.0, 2000, 0.0, 1.0, kHorizontal, 2000},
    {"below the lower end stays at the end", -3.0, 100, -2.0, 2.0, kVertical, 100},
    {"far value does not overflow", 1e300, 2000, 0.0, 1.0, kHorizontal, 2000},
    {"reversed range", 0.25, 100, 1.0, 0.0, kHorizontal, 75},
};

TEST(SliderMapping, ValueToPosition) {
  for (const auto& c : kToSlider) {
    SCOPED_TRACE(c.name);
    const auto pos = ValueToSliderPosition(c.value, 0, c.posMax, c.lower, c.upper, c.direction);
    ASSERT_TRUE(pos.has_value());
    EXPECT_EQ(*pos, c.expected);
  }
}

TEST(SliderMapping, EmptyRangeOrNonFiniteValueKeepsThePosition) {
  // Before the first load all ranges are 0..0.
  EXPECT_FALSE(ValueToSliderPosition(0.0, 0, 2000, 0.0, 0.0, kHorizontal));
  // The check does not depend on the value: 3.0 lies outside 0..0 and still gives no position
  // rather than an end of the slider.
  EXPECT_FALSE(ValueToSliderPosition(3.0, 0, 100, 0.0, 0.0, kVertical));
  // Not a number and infinity give no position, unlike a huge finite value, which is held at the
  // end.
  EXPECT_FALSE(ValueToSliderPosition(std::nan(""), 0, 100, -2.0, 2.0, kVertical));
  EXPECT_FALSE(
      ValueToSliderPosition(std::numeric_limits<double>::infinity(), 0, 100, -2.0, 2.0, kVertical));
}

TEST(SliderMapping, PositionToValue) {
  EXPECT_DOUBLE_EQ(SliderPositionToValue(0, 0, 2000, -5.0, 5.0, kHorizontal), -5.0);
  EXPECT_DOUBLE_EQ(SliderPositionToValue(2000, 0, 2000, -5.0, 5.0, kHorizontal), 5.0);
  EXPECT_DOUBLE_EQ(SliderPositionToValue(500, 0, 2000, -5.0, 5.0, kHorizontal), -2.5);
  EXPECT_DOUBLE_EQ(SliderPositionToValue(0, 0, 100, -2.0, 2.0, kVertical), 2.0);
  EXPECT_DOUBLE_EQ(SliderPositionToValue(100, 0, 100, -2.0, 2.0, kVertical), -2.0);
  // Counted down from the top: 400 - 25 / 100 * 350 = 312.5.
  EXPECT_DOUBLE_EQ(SliderPositionToValue(25, 0, 100, 50.0, 400.0, kVertical), 312.5);
  // A slider whose two ends are both 5 has no length to divide by, so the lower value is returned.
  EXPECT_DOUBLE_EQ(SliderPositionToValue(7, 5, 5, 1.0, 2.0, kHorizontal), 1.0);
}

TEST(SliderMapping, HorizontalPositionsRoundTripThroughValues) {
  for (int pos = 0; pos <= 2000; ++pos) {
    const double v = SliderPositionToValue(pos, 0, 2000, -5.4, 7.3, kHorizontal);
    // Nudged up: the value of a position may round to just below it.
    const auto back = ValueToSliderPosition(v + 1e-9, 0, 2000, -5.4, 7.3, kHorizontal);
    // Stops at the first failure, as an empty result must not be dereferenced on the next line.
    ASSERT_TRUE(back);
    ASSERT_EQ(*back, pos);
  }
}

}  // namespace
