// Praat PitchTier objects: a reader of the text, short text and binary forms (F0 input),
// and a writer of the long text format, for resynthesis:
//   File type = "ooTextFile"
//   Object class = "PitchTier"
//
//   xmin = 0.0000000000000000
//   xmax = 1.0000000000000000
//   points: size = 2
//   points [1]:
//       time = 0.0000000000000000
//       value = 100.0000000000000000
// Times, values and the domain are written with 16 decimals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "formats/f0_ascii.h"

namespace formats::pitch_tier {

struct Point {
  double timeS = 0.0;
  double valueHz = 0.0;
};

struct PitchTier {
  double xminS = 0.0;  // domain
  double xmaxS = 0.0;
  std::vector<Point> points;  // written in this order, unchecked
};

// The PitchTier in bytes, in any form Praat writes (praat_values.h). Errors (kBadData,
// "<name>: ..."): not a PitchTier file, a header or point cut short or not numbers, a
// domain that ends after a day, a time or value that is not finite, times that go
// backwards.
base::Result<PitchTier> Parse(std::string_view bytes, const std::string& name);
// Parse of the file at path; file errors from base::ReadWholeFile.
base::Result<PitchTier> Read(const std::string& path);

// Neighbouring points further apart than this enclose an unvoiced stretch: a PitchTier
// taken from a Pitch has a point per frame of its voiced parts and none elsewhere.
inline constexpr double kMaxVoicedGapS = 0.04;

// The contour as f0_ascii lines, line k at k * 0.01 s from 0 to xmax: Praat's value at
// the line's time (linear in Hz between the neighbouring points) where the time lies
// between two points at most kMaxVoicedGapS apart or within half a line of a point,
// voicing 1, intensity 0 and strength 1; unvoiced (all 0) elsewhere. Empty for a domain
// that Parse refuses.
std::vector<F0AsciiFrame> F0AsciiFramesOf(const PitchTier& tier);

// The file's text.
std::string Format(const PitchTier& tier);

// Format written to path through a temporary file (base::ReplaceFile): the old file stays
// as it was when writing fails.
base::Status Write(const std::string& path, const PitchTier& tier);

}  // namespace formats::pitch_tier
