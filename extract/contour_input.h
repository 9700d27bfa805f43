// The f0_ascii contour and its frame-by-frame preparation.
//
// An f0_ascii file holds one line per 10 ms frame with four numbers: F0 in Hz (0 when
// unvoiced), the voicing flag (1/0), the frame intensity and the voicing strength.
// Preparation, in run order: the analysed stretch on the values in Hz, spike removal,
// logarithms, then (after smoothing) held ends with the unvoiced marker 3.0, the list of
// long pauses and straight lines across the inner pauses.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "extract/model/types.h"

namespace extract {

// Longest contour one run takes: about 2.8 hours of frames.
inline constexpr int kMaxFrames = 1000000;

// Value of lf0 on unvoiced frames once the ends are held; below ln 30 Hz.
inline constexpr float kUnvoicedMarker = 3.0f;

enum class F0ReadStatus { kRead, kMissing, kTooLong };

// Reads the f0_ascii file at path, one record per line (formats/f0_ascii.h, the
// extraction's options). Missing numbers on a line, numbers that are not finite and a
// negative F0 are 0. Prints "found %i data points\n" on io.out; a missing
// file gives "%s does not exist!\n" on io.err, a file of more than kMaxFrames lines a
// message on io.err and no records.
F0ReadStatus ReadF0Ascii(const std::string& path, std::vector<F0Rec>& records, const RunIo& io);

// time[k] = k * 0.01 s; lf0[k] = F0 in Hz, 0 where the voicing flag is 0. Writes the log
// line "%10i %8.3f %3.0f %10.4f %8.6f\n" for every 1000th frame (when log is given).
void FillContour(std::span<const F0Rec> records, std::span<float> time, std::span<float> lf0,
                 std::FILE* log);

// n_f0_start: the first frame starting three voiced frames in a row; n_f0_stop: the last
// voiced frame. False when there is no such stretch.
bool FindAnalysedStretch(std::span<const float> lf0, int& n_f0_start, int& n_f0_stop);

// Clears frames 1 .. n - 2 (in Hz) that lie below `floor` Hz, or that exceed both
// neighbours + 1 Hz by the factor `ratio` ("removed value %i\n" on out). Frames are
// treated in increasing order, so a cleared left neighbour counts as 0.
void RemoveSpikes(float ratio, float floor, std::span<float> lf0, std::FILE* out);

// lf0 becomes ln lf0 on voiced frames (0 stays 0), lf0_spline a copy, weight 1.0.
void TakeLogarithms(std::span<float> lf0, std::span<float> lf0_spline, std::span<float> weight);

// Holds lf0_spline constant before n_f0_start and after n_f0_stop and marks the unvoiced
// frames of lf0 with kUnvoicedMarker. Returns the filter margin, 10 frames.
int FillEdges(std::span<float> lf0_spline, std::span<float> lf0, int n_f0_start, int n_f0_stop);

// The unvoiced runs (frames equal to kUnvoicedMarker) of lf0 that are pauses, in time
// order: runs of more than `minimum` frames, the leading run and the run at the end.
// Each pause runs from the last voiced frame before it to the first voiced frame after it.
std::vector<Pause> FindPauses(std::span<const float> lf0, int minimum = 40);

// Draws lf0_spline as a straight line across each pause but the first and the last.
void InterpolatePauses(std::span<float> lf0_spline, std::span<const Pause> pauses);

}  // namespace extract
