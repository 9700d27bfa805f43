// The pitch range of a recording's F0 analysis, in whole Hz: the floor and ceiling of
// Praat's Pitch request and the lowest and highest F0 of the built-in tracker. Unset
// (0 0), each analysis keeps its own default: Praat 80-400 Hz, the tracker the range of
// core/f0_table.h.
#pragma once

#include <string>

namespace editor {

struct PitchRange {
  int minF0Hz = 0;
  int maxF0Hz = 0;
  bool IsSet() const { return minF0Hz > 0 || maxF0Hz > 0; }
  bool operator==(const PitchRange&) const = default;
};

// The bounds a range must keep: below 20 Hz the frames grow longer than a syllable, above
// 1000 Hz no voice has its fundamental.
inline constexpr int kLowestPitchHz = 20;
inline constexpr int kHighestPitchHz = 1000;
// Praat's range when none is set.
inline constexpr PitchRange kPraatPitchRange{80, 400};

// Empty when range can be used on a recording at sampleRateHz (0: no recording yet, the
// rate is not checked), else the message for the user: min below max, both within
// 20-1000 Hz, max below half the rate.
std::string CheckPitchRange(PitchRange range, double sampleRateHz);

// The range sent to Praat: range when set, else kPraatPitchRange.
PitchRange PraatRangeOf(PitchRange range);

}  // namespace editor
