// The tracker run on a whole recording, with the progress lines the editor and the
// console programs print around it.
#pragma once

#include <iosfwd>
#include <span>
#include <vector>

#include "pitch/pitch_tracker.h"

namespace pitch {

// TrackPitch over `signal` (samples in [-1, 1]) at `fs` Hz with `params`, between the
// lines "Start computing..." and "End computing! (elapsed %f secs)" on `report`.
std::vector<PitchFrame> ComputeF0(std::span<const double> signal, double fs,
                                  const PitchTrackerParams& params, std::ostream& report);

}  // namespace pitch
