// The frames of a run that carry the tracker's F0, and those the refined criteria count.
#pragma once

#include <cstddef>

#include "extract/contour_input.h"
#include "extract/model/run_state.h"

namespace extract {

// Frame k is voiced and holds a real ln F0 (not the unvoiced marker).
inline bool IsVoicedFrame(const Run& run, long long k) {
  return k >= 0 && static_cast<std::size_t>(k) < run.f0_rec.size() &&
         static_cast<std::size_t>(k) < run.lf0.size() && run.f0_rec[k].voicing != 0.0f &&
         run.lf0[k] > 0.0f && run.lf0[k] != kUnvoicedMarker;
}

// Frames this close to the edge of a voiced stretch do not count for the refined mode's
// criteria, grids and polish: the tracker's values there are often off by semitones
// (onsets, creak), and accents fitted to them are none.
inline constexpr int kVoicingEdgeFrames = 2;

// Frame k is voiced, and so are the edge frames on either side of it.
inline bool IsVoicedInside(const Run& run, long long k, int edge = kVoicingEdgeFrames) {
  if (!IsVoicedFrame(run, k)) return false;
  for (int j = 1; j <= edge; ++j)
    if (!IsVoicedFrame(run, k - j) || !IsVoicedFrame(run, k + j)) return false;
  return true;
}

}  // namespace extract
