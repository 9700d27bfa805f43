// Writer of Praat PitchTier objects in the long text format, for resynthesis:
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
#include <vector>

#include "base/status.h"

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

// The file's text.
std::string Format(const PitchTier& tier);

// Format written to path through a temporary file (base::ReplaceFile): the old file stays
// as it was when writing fails.
base::Status Write(const std::string& path, const PitchTier& tier);

}  // namespace formats::pitch_tier
