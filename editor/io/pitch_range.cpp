/*
 * Checks a pitch range for use and picks the range to send to Praat.
 */
#include "io/pitch_range.h"

#include "base/number_format.h"

namespace editor {

std::string CheckPitchRange(PitchRange range, double sampleRateHz) {
  const auto hz = [](double v) { return base::FormatInt(static_cast<long long>(v)) + " Hz"; };
  // Both ends are tested against both bounds, so a half-set range such as 100 to 0 gets this
  // message rather than the one about order.
  if (range.minF0Hz < kLowestPitchHz || range.maxF0Hz > kHighestPitchHz ||
      range.maxF0Hz < kLowestPitchHz || range.minF0Hz > kHighestPitchHz) {
    return "The pitch range must lie within " + hz(kLowestPitchHz) + " and " + hz(kHighestPitchHz) +
           ".";
  }
  if (range.minF0Hz >= range.maxF0Hz)
    return "The lowest pitch must be below the highest (" + hz(range.minF0Hz) + " is not below " +
           hz(range.maxF0Hz) + ").";
  // Equality is refused too: a maximum of 800 Hz needs a rate above 1600 Hz.
  if (sampleRateHz > 0.0 && 2.0 * range.maxF0Hz >= sampleRateHz) {
    return "The highest pitch must be below half the recording's sampling rate (" +
           hz(sampleRateHz / 2.0) + ").";
  }
  return {};
}

PitchRange PraatRangeOf(PitchRange range) { return range.IsSet() ? range : kPraatPitchRange; }

}  // namespace editor
