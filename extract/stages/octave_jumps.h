// Octave errors of the pitch tracker: a short voiced run tracked an octave below or above
// the melody (creaky ends and onsets, where the tracker halves or doubles F0).
//
// A run is a voiced stretch, or the part of one after a jump of more than kOctaveJumpSt
// within a frame or two. A run counts as an octave error when it is short (at most
// kMaxOctaveRunFrames and kMaxOctaveRunShare of the voiced frames), its median lies
// 12 +- 3 semitones from the median of the voiced frames around it, and it lies beyond
// the range of those frames (below their 5th or above their 95th percentile by more than
// kOctaveOutsideSt). A gradual fall is no jump and stays; so does a low stretch within the
// range of the rest.
#pragma once

#include <cstdio>
#include <span>

#include "extract/contour_input.h"

namespace extract {

inline constexpr float kOctaveJumpSt = 7.0f;
inline constexpr int kMaxOctaveRunFrames = 35;
inline constexpr float kMaxOctaveRunShare = 0.15f;
inline constexpr float kOctaveOutsideSt = 4.0f;

// Marks the frames of the octave-error runs of f0_hz (F0 in Hz, 0 for unvoiced frames, as
// FillContour leaves it) unvoiced: 0 in f0_hz and a zero voicing flag in records (the same
// frames), so that neither the contour nor the weights of the fits take them. Logs each
// run to log (may be null). Returns the number of frames cleared.
int ClearOctaveRuns(std::span<F0Rec> records, std::span<float> f0_hz, std::FILE* log);

}  // namespace extract
