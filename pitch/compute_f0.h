// The tracker run on a whole recording, with the progress lines the editor and the
// console programs print around it.
#pragma once

#include <iosfwd>
#include <span>
#include <vector>

#include "formats/f0_ascii.h"
#include "pitch/pitch_tracker.h"

namespace pitch {

// TrackPitch over `signal` (samples in [-1, 1]) at `fs` Hz with `params`, between the
// lines "Start computing..." and "End computing! (elapsed %f secs)" on `report`.
std::vector<PitchFrame> ComputeF0(std::span<const double> signal, double fs,
                                  const PitchTrackerParams& params, std::ostream& report);

// The f0_ascii frames of tracked frames: voicing 1 where F0 was found, the intensity on
// the scale of Praat's frame intensity (frame peak / recording peak x 10000), as the
// editor's Pitch conversion writes it.
std::vector<formats::F0AsciiFrame> F0AsciiFramesOf(std::span<const PitchFrame> frames);

}  // namespace pitch
