/*
 * Converts values to slider positions and back by linear interpolation. Both directions take their
 * ends from SliderEnds, so they agree on which end of the slider stands for the lower value.
 */
#include "core/slider_mapping.h"

#include <cmath>

namespace editor {

namespace {

struct Ends {
  int first;
  int last;
};

Ends SliderEnds(int posMin, int posMax, int direction) {
  if (direction > 0) return {posMin, posMax};
  return {posMax, posMin};
}

}  // namespace

std::optional<int> ValueToSliderPosition(double value, int posMin, int posMax, double lower,
                                         double upper, int direction) {
  if (upper == lower) return std::nullopt;
  const Ends e = SliderEnds(posMin, posMax, direction);
  // Vertical slider 0..100, range 0..10, value 2.5: first is 100, the offset is -100 * 2.5 / 10 =
  // -25, so the position is 75.
  const double offset = std::trunc((e.last - e.first) * (value - lower) / (upper - lower));
  if (!std::isfinite(offset)) return std::nullopt;
  // Limit before converting: the control keeps its position in range anyway, and a far
  // value must not overflow the integer.
  const double pos = e.first + offset;
  // Order the ends by size, because posMin may be the larger one.
  const int lo = posMin < posMax ? posMin : posMax;
  const int hi = posMin < posMax ? posMax : posMin;
  if (pos <= lo) return lo;
  if (pos >= hi) return hi;
  return static_cast<int>(pos);
}

double SliderPositionToValue(int pos, int posMin, int posMax, double lower, double upper,
                             int direction) {
  const Ends e = SliderEnds(posMin, posMax, direction);
  if (e.last == e.first) return lower;
  // The cast avoids integer division: (75 - 100) / -100 gives 0.25, not 0.
  return lower + static_cast<double>(pos - e.first) / (e.last - e.first) * (upper - lower);
}

}  // namespace editor
