// Accents of the refined mode, and accent ends, that the contour gives no evidence of.
//
// The criteria count the voiced frames away from voicing edges only (the tracker's values
// at the edges are often off). An accent command whose interval T1..T2 holds none of those
// frames (fewer than kMinEvidenceFrames) lies in a pause or on the edge frames of a stretch:
// what it fits are the edge values or, through its tail, the onset of the next stretch,
// which a phrase command or the accents there account for.
#pragma once

#include <vector>

#include "extract/model/run_state.h"

namespace extract {

inline constexpr int kMinEvidenceFrames = 1;

// The indices, in order, of the accents of run whose interval [T1, T2) holds fewer than
// kMinEvidenceFrames voiced frames of the analysed stretch that lie more than
// kVoicingEdgeFrames (stages/voiced_frames.h) from a voicing edge.
std::vector<int> AccentsWithoutEvidence(const Run& run);

// The end of an accent in a pause of 0.3 s or more has no frames to fit there; the fit
// leaves it wherever the onset after the pause prefers, the accent's plateau standing in
// for what the commands of that onset lack. Accents lie on voiced material: such an end
// moves back to the end of the voicing it follows (at least kMinClippedFrames after T1),
// bound there for the fits after (T2free 0, T2max). Returns the number of accents moved.
inline constexpr float kMinClippedFrames = 5.0f;
int ClipAccentEndsToVoicing(Run& run);

}  // namespace extract
