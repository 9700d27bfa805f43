// Mapping between a value and the position of a value slider.
//
// A horizontal slider (direction > 0) puts the lower end of the value range at its
// minimum position; a vertical one (direction <= 0) puts it at its maximum position, so
// that larger values sit higher on the screen.
#pragma once

#include <optional>

namespace editor {

// Position of a slider with positions posMin..posMax for value in [lower, upper]:
// first + trunc((last - first) * (value - lower) / (upper - lower)), limited to the
// slider's positions. Returns nothing when the range is empty (upper == lower) or the
// value is not finite; the slider then keeps its position.
std::optional<int> ValueToSliderPosition(double value, int posMin, int posMax, double lower,
                                         double upper, int direction);

// Value shown by position pos of the same slider; the lower end of the range when the
// slider has a single position.
double SliderPositionToValue(int pos, int posMin, int posMax, double lower, double upper,
                             int direction);

}  // namespace editor
