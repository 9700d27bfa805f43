/*
 * Reads an F0 contour and prepares it for smoothing and pause handling. Records become a time axis
 * and an F0 array with 0 for unvoiced frames; later steps remove spikes, take logarithms and find
 * the voiced stretch. From then on there are two arrays: lf0 keeps its gaps, marked with
 * kUnvoicedMarker by FillEdges, while lf0_spline has them filled. FindPauses looks for that
 * marker, so it needs FillEdges to have run, and InterpolatePauses bridges the pauses it returns.
 */
#include "extract/contour_input.h"

#include <cmath>
#include <cstdio>

#include "formats/f0_ascii.h"

namespace extract {

namespace {

// Every this many frames the contour is echoed to the log.
constexpr int kLogEveryFrames = 1000;
// Frames the smoothing filter needs at each end of the contour.
constexpr int kFilterMargin = 10;

}  // namespace

// Empties records first, so a failed read leaves none behind. Only kTooLarge gives kTooLong; every
// other error kind is reported as kMissing.
F0ReadStatus ReadF0Ascii(const std::string& path, std::vector<F0Rec>& records, const RunIo& io) {
  records.clear();
  formats::F0AsciiOptions options = formats::kExtractionF0Ascii;
  options.maxFrames = kMaxFrames;
  base::Result<formats::F0AsciiContour> read = formats::ReadF0Ascii(path, options);
  if (!read.ok()) {
    const base::ErrorKind kind = read.status().kind();
    if (kind != base::ErrorKind::kTooLarge) {
      std::fprintf(io.err, "%s does not exist!\n", path.c_str());
      return F0ReadStatus::kMissing;
    }
    std::fprintf(io.err, "*** error : %s.\n", read.message().c_str());
    return F0ReadStatus::kTooLong;
  }
  records.reserve(read->frames.size());
  for (const formats::F0AsciiFrame& f : read->frames) {
    records.push_back(F0Rec{static_cast<float>(f.f0Hz), static_cast<float>(f.voicing),
                            static_cast<float>(f.intensity), static_cast<float>(f.strength)});
  }
  std::fprintf(io.out, "found %i data points\n", static_cast<int>(records.size()));
  if (read->firstNotFiniteLine != 0)
    std::fprintf(io.err, "*** warning : %s line %i: a number that is not finite is taken as 0.\n",
                 path.c_str(), read->firstNotFiniteLine);
  return F0ReadStatus::kRead;
}

// time and lf0 must be at least as long as records. Frames are 10 ms apart, so frame 250 lies at
// 2.5 s; the log shows the same time in ms.
void FillContour(std::span<const F0Rec> records, std::span<float> time, std::span<float> lf0,
                 std::FILE* log) {
  for (std::size_t k = 0; k < records.size(); ++k) {
    const F0Rec& r = records[k];
    time[k] = static_cast<float>(k) * 0.01f;
    lf0[k] = r.voicing == 0.0f ? 0.0f : r.f0;
    if (log != nullptr && k % kLogEveryFrames == 0)
      std::fprintf(log, "%10i %8.3f %3.0f %10.4f %8.6f\n", static_cast<int>(k) * 10, lf0[k],
                   r.voicing, r.intensity, r.strength);
  }
}

// The start needs three voiced frames in a row, the stop is simply the last voiced frame. With
// voiced frames 1, 3, 4, 5 and 7 of 9, the stretch is 3 to 7. Without such a triple the outputs
// stay unset.
bool FindAnalysedStretch(std::span<const float> lf0, int& n_f0_start, int& n_f0_stop) {
  const int n = static_cast<int>(lf0.size());
  const auto voiced = [&](int k) { return k < n && lf0[k] != 0.0f; };
  int start = -1;
  for (int k = 0; k < n; ++k) {
    if (voiced(k) && voiced(k + 1) && voiced(k + 2)) {
      start = k;
      break;
    }
  }
  if (start < 0) return false;
  int stop = n - 1;
  while (stop > 0 && lf0[stop] == 0.0f) --stop;
  n_f0_start = start;
  n_f0_stop = stop;
  return true;
}

// Works in place from left to right, so a frame already set to 0 counts as 0 for its right
// neighbour. The first and last frames are not changed. With ratio 2, the values 100, 300, 110
// give 300/101 and 300/111, both above 2, and the 300 is removed.
void RemoveSpikes(float ratio, float floor, std::span<float> lf0, std::FILE* out) {
  const int n = static_cast<int>(lf0.size());
  for (int k = 1; k < n - 1; ++k) {
    if (lf0[k] < floor) {
      // The 1 added to each neighbour below keeps an unvoiced neighbour from causing a division by
      // zero.
      lf0[k] = 0.0f;
    } else if (lf0[k] / (lf0[k - 1] + 1.0f) > ratio && lf0[k] / (lf0[k + 1] + 1.0f) > ratio) {
      lf0[k] = 0.0f;
      std::fprintf(out, "removed value %i\n", k);
    }
  }
}

// Natural logarithm; unvoiced frames keep their 0, which FillEdges later takes as the sign of a
// gap. Both other spans must be at least as long as lf0.
void TakeLogarithms(std::span<float> lf0, std::span<float> lf0_spline, std::span<float> weight) {
  for (std::size_t k = 0; k < lf0.size(); ++k) {
    weight[k] = 1.0f;
    if (lf0[k] > 0.0f) lf0[k] = std::log(lf0[k]);
    lf0_spline[k] = lf0[k];
  }
}

// Holds the spline flat outside the stretch, at the value of its first or last frame, and marks
// gaps in lf0. A stretch that does not fit the contour changes neither array; the margin is
// returned in both cases.
int FillEdges(std::span<float> lf0_spline, std::span<float> lf0, int n_f0_start, int n_f0_stop) {
  const int n = static_cast<int>(lf0.size());
  if (n_f0_start < 0 || n_f0_stop >= n || n_f0_start > n_f0_stop) return kFilterMargin;
  for (int k = 0; k < n; ++k) {
    if (k < n_f0_start) lf0_spline[k] = lf0_spline[n_f0_start];
    if (lf0[k] <= 0.0f) lf0[k] = kUnvoicedMarker;
    if (k > n_f0_stop) lf0_spline[k] = lf0_spline[n_f0_stop];
  }
  return kFilterMargin;
}

// A pause runs from the voiced frame before a gap to the one after it, limited to the contour. A
// gap over frames 5 to 8 of 20 becomes 4 to 9.
std::vector<Pause> FindPauses(std::span<const float> lf0, int minimum) {
  std::vector<Pause> pauses;
  const int n = static_cast<int>(lf0.size());
  int k = 0;
  while (k < n) {
    if (lf0[k] != kUnvoicedMarker) {
      ++k;
      continue;
    }
    const int first = k;
    while (k + 1 < n && lf0[k + 1] == kUnvoicedMarker) ++k;
    const int last = k;
    ++k;
    const int length = last - first + 1;
    if (first == 0 && length == 1) continue;      // frame 0 alone
    if (first == n - 1 && length == 1) continue;  // the last frame alone
    const int start = first == 0 ? 0 : first - 1;
    const int end = std::min(last + 1, n - 1);
    // Four unvoiced frames make three pairs, so they pass a minimum of 3.
    const bool long_enough = length - 1 >= minimum;  // adjacent unvoiced pairs
    const bool reaches_end = first <= n - 2 && n - 2 <= last;
    // Gaps touching the start or the end count whatever the minimum is.
    if (long_enough || start == 0 || reaches_end)
      pauses.push_back(Pause{static_cast<float>(start), static_cast<float>(end)});
  }
  return pauses;
}

// Draws a straight line across each pause except the first and last of the list. From 5.0 at frame
// 4 to 5.5 at frame 9 the step is 0.1, so frame 6 gets 5.2.
void InterpolatePauses(std::span<float> lf0_spline, std::span<const Pause> pauses) {
  const long long n = static_cast<long long>(lf0_spline.size());
  for (std::size_t i = 1; i + 1 < pauses.size(); ++i) {
    const Pause& p = pauses[i];
    const long long s = static_cast<long long>(p.start);
    const long long e = static_cast<long long>(p.end);
    if (s < 0 || e >= n || e <= s) continue;
    const float a = lf0_spline[s];
    const float b = lf0_spline[e];
    const float length = p.end - p.start;
    int m = 0;
    for (long long j = s; static_cast<float>(j) < p.end; ++j, ++m)
      lf0_spline[j] = a + static_cast<float>(m) * (b - a) / length;
  }
}

}  // namespace extract
