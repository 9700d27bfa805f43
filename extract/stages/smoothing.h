// Contour smoothing and component separation.
//
// The log-F0 contour becomes a continuous curve over the analysed stretch and is split
// into a high-frequency component (hfc, explained by accent commands) and a
// low-frequency component (lfc, explained by phrase commands):
//   1. FillGaps bridges each unvoiced gap with a cubic fitted to the voiced frames on
//      both sides (linearly where the cubic would be steep or is undefined);
//   2. SmoothContour fits piecewise cubics over 250 ms windows that join with the value
//      and the slope of the previous window;
//   3. ClearOutOfRange drops values outside [0, 7] (ln 1 Hz .. ln 1097 Hz) and NaNs;
//   4. FilterContour runs the high-pass FIR of the filter file over the contour;
//   5. SeparateComponents makes hfc non-negative and lfc = lf0_spline - hfc;
//   6. ShiftByOnsetMean moves both components so that hfc is 0 on average at the
//      onsets of the accent commands found at hfc minima.
// All arithmetic is in single precision, in the order the comments give: later stages
// compare against fixed thresholds.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "extract/model/types.h"

namespace extract {

// Name of the filter file, looked up in the working directory and beside the program.
inline constexpr const char* kFilterFileName = "accent1Hz.fir";

// Frames before the analysed stretch that the filter still sees as contour.
inline constexpr int kFilterMargin = 10;

// Largest filter: the input is extended by 500 frames on each side.
inline constexpr int kMaxFilterOrder = 501;

// Sum over i = first .. last of x[i]^p (type 1) or y[i] * x[i]^p (type 2), skipping every
// i with y[i] == 0; powers by repeated multiplication from 1, sums in increasing i.
float PowerSum(int type, std::span<const float> x, int p, std::span<const float> y, int first,
               int last);

// 4 equations of a cubic: 4 coefficients and the right-hand side per row.
using CubicSystem = std::array<std::array<float, 5>, 4>;

// Gauss-Jordan elimination with row ordering by the pivot column. Afterwards m[i][4] is
// the coefficient of x^i. Returns false when a pivot is zero or a coefficient is not
// finite (a singular system); m is then unusable.
bool SolveSystem(CubicSystem& m);

// Fills every unvoiced gap (0) between n_f0_start and n_f0_stop of lf0_spline with a
// cubic that matches the mean and first moment of up to 5 voiced frames on each side.
// A gap whose cubic would reach a slope above 10 log units per second, or whose system
// is singular (fewer than 2 voiced frames on a side), is filled linearly in time; a gap
// with no voiced frame on one side takes the value of the other side.
void FillGaps(std::span<const float> time, std::span<float> lf0_spline, int n_f0_start,
              int n_f0_stop);

// Replaces lf0_spline from n_f0_start to n_f0_stop by piecewise cubics over windows of
// window_ms (25 frames at 10 ms; the earlier build smooths over 100 ms, see BuildVariant)
// that advance by 18 frames; each window after the first of a voiced run keeps the value
// and slope (slope, log units per second) that the previous one gave its first frame.
// Windows of fewer than 4 frames, and windows whose system is singular, stay unsmoothed.
void SmoothContour(std::span<const float> time, std::span<float> lf0_spline, std::span<float> slope,
                   int n_f0_start, int n_f0_stop, int window_ms = 250);

// Sets every value below 0 or above 7, and every NaN, to 0.
void ClearOutOfRange(std::span<float> lf0_spline);

// Coefficients of a FIR filter, h[0 .. N - 1].
struct FirFilter {
  std::vector<float> h;
  int half() const { return static_cast<int>(h.size()) / 2; }
};

// The filter file to open for name: name itself when it can be read (relative names
// from the working directory), otherwise, for a bare file name, the file of that name
// beside the running program, then in share/pitchwright beside the program's folder (an
// installed program). Returns name when none exists.
std::string LocateFilterFile(const std::string& name);

// Reads a filter file: the first line containing "ORDER OF ZERO FACTOR", a line with N,
// then N pairs of lines whose second line begins with the coefficient. Prints
// "Found filter order %i \n" to io.out. Returns 0 with a message when the file cannot
// be opened ("Couldn't open filter %s\n" on io.out), has no marker, or its order or
// coefficients are missing or outside 1 .. kMaxFilterOrder. With io.memory the text is
// io.memory->filter.
int ReadFilterFile(const std::string& name, FirFilter& filter, const RunIo& io);

// Filters lf0_spline with the filter read from filter_name into hfc (n_frames + half
// values, the first n_frames centred on their frames). The input is held at
// lf0_spline[max(n_f0_start - margin, 0)] before that frame and at lf0_spline[n_f0_stop]
// from n_f0_stop on. Returns 1, or 0 when the filter file cannot be used (see
// ReadFilterFile); the caller then ends the run with status -1.
int FilterContour(const std::string& filter_name, std::span<const float> lf0_spline,
                  std::vector<float>& hfc, int n_f0_start, int n_f0_stop, int& half, int margin,
                  const RunIo& io);

// The same filtering with a filter already read.
void ApplyFilter(const FirFilter& filter, std::span<const float> lf0_spline,
                 std::vector<float>& hfc, int n_f0_start, int n_f0_stop, int margin);

// offset = min(100, smallest hfc[k]); lfc = lf0_spline - hfc + offset; hfc -= offset.
// Prints "offset %f\n" to io.out and returns offset. Works on the first
// lf0_spline.size() frames; lfc is resized to them.
float SeparateComponents(std::span<const float> lf0_spline, std::vector<float>& hfc,
                         std::vector<float>& lfc, const RunIo& io);

// m = mean of hfc at trunc(T1) of the given commands (0 without commands); hfc -= m and
// lfc += m on every frame. Returns m.
float ShiftByOnsetMean(std::span<const AccentCommand> onsets, std::span<float> hfc,
                       std::span<float> lfc, int n_frames);

}  // namespace extract
