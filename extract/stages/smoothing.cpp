/*
 * Bridges the unvoiced gaps of a log F0 contour, smooths it with overlapping cubics and splits it
 * into a filtered part and the remainder. A value of 0 marks an unvoiced frame throughout. Gap
 * bridging and smoothing both set up a 4 x 5 system from power sums and solve it in place for a
 * cubic's coefficients. The FIR filter treats zeros as ordinary values, so gaps have to be filled
 * before it runs. Its output is what SeparateComponents subtracts from the contour, and
 * ShiftByOnsetMean then moves a constant between the two parts without changing their sum.
 */
#include "extract/stages/smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "formats/filter_file.h"

namespace extract {
namespace {

// A cubic's slope above this (log units per second, a factor of e in 0.1 s) is no
// plausible F0 movement: such a gap is bridged by a straight line instead.
constexpr float kMaxGapSlope = 10.0f;

// Voiced frames on each side of a gap that the bridging cubic is fitted to.
constexpr int kGapSideFrames = 5;

// End extension of the filter input, frames on each side.
constexpr int kExtension = 500;

// Frames outside the array read as unvoiced, so callers can look at s - 1 or s + 1 at either end
// without a bounds check.
float ValueAt(std::span<const float> v, int k) {
  return (k >= 0 && k < static_cast<int>(v.size())) ? v[k] : 0.0f;
}

// Number of consecutive non-zero frames from r, at most limit.
int VoicedRun(std::span<const float> v, int r, int limit) {
  int n = 0;
  while (n < limit && ValueAt(v, r + n) != 0.0f) ++n;
  return n;
}

struct Cubic {
  float a0, a1, a2, a3;
  float Value(float x) const { return a0 + a1 * x + a2 * x * x + a3 * x * x * x; }
  float Slope(float x) const { return a1 + 2.0f * a2 * x + 3.0f * a3 * x * x; }
};

// Valid only after SolveSystem returned true: column 4 then holds the coefficients, constant term
// first.
Cubic CubicOf(const CubicSystem& m) { return {m[0][4], m[1][4], m[2][4], m[3][4]}; }

// Row [S(x^p0), S(x^p0+1), S(x^p0+2), S(x^p0+3) | S(x^p0 y)] over first .. last.
std::array<float, 5> MomentRow(std::span<const float> x, std::span<const float> y, int p0,
                               int first, int last) {
  std::array<float, 5> row{};
  for (int c = 0; c < 4; ++c) row[c] = PowerSum(1, x, p0 + c, y, first, last);
  row[4] = PowerSum(2, x, p0, y, first, last);
  return row;
}

void FillLinear(std::span<const float> time, std::span<float> v, int q, int s) {
  const float a = v[q];
  const float b = v[s];
  for (int g = q + 1; g < s; ++g) v[g] = a + (b - a) * (time[g] - time[q]) / (time[s] - time[q]);
}

void FillConstant(std::span<float> v, int first, int last, float value) {
  for (int g = first; g <= last; ++g) v[g] = value;
}

// Bridges the gap q + 1 .. s - 1 (q the last voiced frame before it, s the first after).
void FillOneGap(std::span<const float> time, std::span<float> v, float dt, int q, int s) {
  const int n = static_cast<int>(v.size());
  int nL = 0;
  while (nL < kGapSideFrames && q - nL >= 0 && v[q - nL] != 0.0f) ++nL;
  int nR = 0;
  while (nR < kGapSideFrames && s + nR < n && v[s + nR] != 0.0f) ++nR;

  // A side without voiced frames (the stretch starts or ends unvoiced after spike
  // removal): hold the other side's value.
  if (nL == 0 && nR == 0) return;
  if (nL == 0) return FillConstant(v, q + 1, s - 1, v[s]);
  if (nR == 0) return FillConstant(v, q + 1, s - 1, v[q]);
  // One voiced frame on a side leaves its two equations dependent.
  if (nL < 2 || nR < 2) return FillLinear(time, v, q, s);

  // Local index i stands for frame q - nL + 1 + i. With q = 10, s = 14 and five frames a side,
  // count is 13, x[0] is frame 6 and the right block starts at r0 = 8, which is frame 14.
  const int count = (s - q - 1) + nL + nR;
  std::vector<float> x(count), y(count);
  for (int i = 0; i < count; ++i) {
    x[i] = static_cast<float>(i) * dt;
    y[i] = v[q - nL + 1 + i];
  }
  const int r0 = count - nR;
  // Each side gives two equations: the cubic's residuals there must sum to zero, both plain and
  // weighted by x. Four equations fix the four coefficients, and the gap's own zeros stay out of
  // the sums.
  CubicSystem m{};
  m[0] = MomentRow(x, y, 0, 0, nL - 1);
  m[0][0] = static_cast<float>(nL);
  m[1] = MomentRow(x, y, 1, 0, nL - 1);
  m[2] = MomentRow(x, y, 0, r0, count - 1);
  m[2][0] = static_cast<float>(nR);
  m[3] = MomentRow(x, y, 1, r0, count - 1);
  if (!SolveSystem(m)) return FillLinear(time, v, q, s);

  const Cubic cubic = CubicOf(m);
  for (int g = q + 1; g < s; ++g) {
    const float xg = x[nL + g - q - 1];
    v[g] = cubic.Value(xg);
    // The straight line replaces the whole gap, including cubic values already written; it reads
    // only v[q] and v[s], which this loop leaves alone.
    if (std::fabs(cubic.Slope(xg)) > kMaxGapSlope) return FillLinear(time, v, q, s);
  }
}

// Takes the spacing of the first two frames as valid for the whole contour; 0.01 s stands in when
// that pair does not exist.
float FrameStep(std::span<const float> time, int n_f0_start) {
  if (n_f0_start < 0 || n_f0_start + 1 >= static_cast<int>(time.size())) return 0.01f;
  return std::fabs(time[n_f0_start + 1] - time[n_f0_start]);
}

}  // namespace

// Sums x^p (type 1) or y * x^p (type 2) over first .. last inclusive. Frames with y = 0 are
// skipped in both types, so with p = 0 type 1 counts the voiced frames.
float PowerSum(int type, std::span<const float> x, int p, std::span<const float> y, int first,
               int last) {
  float sum = 0.0f;
  for (int i = first; i <= last; ++i) {
    if (y[i] == 0.0f) continue;
    float power = 1.0f;
    for (int j = 0; j < p; ++j) power *= x[i];
    sum += (type == 2) ? y[i] * power : power;
  }
  return sum;
}

// Gauss-Jordan elimination in place. On false, for a zero pivot or a result that is not finite, m
// is left partly reduced and must not be used.
bool SolveSystem(CubicSystem& m) {
  for (int i = 0; i < 4; ++i) {
    // Sorts the rows from i down by the size of their entry in column i, so the largest becomes
    // the pivot.
    for (int j = i; j < 3; ++j) {
      for (int k = j + 1; k < 4; ++k) {
        if (std::fabs(m[k][i]) > std::fabs(m[j][i])) std::swap(m[j], m[k]);
      }
    }
    // Copied first, because the division below overwrites m[i][i] itself; factor is a copy for the
    // same reason.
    const float pivot = m[i][i];
    if (pivot == 0.0f) return false;
    for (int c = 0; c < 5; ++c) m[i][c] /= pivot;
    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      const float factor = m[j][i];
      for (int c = 0; c < 5; ++c) m[j][c] -= factor * m[i][c];
    }
  }
  for (const auto& row : m) {
    if (!std::isfinite(row[4])) return false;
  }
  return true;
}

// Does nothing for an invalid range. The scans run to the end of the array, so a gap that reaches
// n_f0_stop is filled up to the next voiced frame beyond it, or to the last frame if there is
// none.
void FillGaps(std::span<const float> time, std::span<float> lf0_spline, int n_f0_start,
              int n_f0_stop) {
  const int n = static_cast<int>(lf0_spline.size());
  if (n_f0_start < 0 || n_f0_stop >= n || n_f0_start > n_f0_stop) return;
  const float dt = FrameStep(time, n_f0_start);
  int r = n_f0_start;
  while (r <= n_f0_stop) {
    while (r < n && lf0_spline[r] != 0.0f) ++r;
    // When the range starts unvoiced, q is n_f0_start - 1, possibly -1; FillOneGap checks the
    // index before reading it.
    const int q = r - 1;
    if (q >= n_f0_stop) break;
    while (r < n && lf0_spline[r] == 0.0f) ++r;
    const int s = r;
    FillOneGap(time, lf0_spline, dt, q, s);
    r = s + 1;
  }
}

// Rewrites contour and slope in place, window by window, so each later window fits frames its
// predecessor has already smoothed. slope must cover the same frames as lf0_spline, and a window
// may run past n_f0_stop while the frames stay voiced.
void SmoothContour(std::span<const float> time, std::span<float> lf0_spline, std::span<float> slope,
                   int n_f0_start, int n_f0_stop, int window_ms) {
  const int n = static_cast<int>(lf0_spline.size());
  if (n_f0_start < 0 || n_f0_stop >= n || n_f0_start > n_f0_stop) return;
  const float dt = FrameStep(time, n_f0_start);
  const int dt_ms = std::max(1, static_cast<int>(dt * 1000.0f + 0.5f));
  // For example, 200 ms at a 0.01 s step gives a window of 20 frames and back = 5.
  const int window = window_ms / dt_ms;
  // Each window starts this many frames (plus one) inside the previous one.
  const int back = static_cast<int>(static_cast<float>(window / 4) + 0.5f);
  std::vector<float> x(std::max(window, 0)), y(std::max(window, 0));
  const std::span<const float> v = lf0_spline;

  int s = n_f0_start;
  while (s <= n_f0_stop) {
    const int pass_start = s;
    // Start of a voiced stretch: a free least-squares cubic over up to one window. Runs under four
    // frames cannot determine a cubic and stay as they are.
    if (ValueAt(v, s - 1) == 0.0f && ValueAt(v, s) != 0.0f) {
      const int r = s;
      const int count = VoicedRun(v, r, window);
      for (int i = 0; i < count; ++i) {
        x[i] = static_cast<float>(i) * dt;
        y[i] = v[r + i];
      }
      CubicSystem m{};
      for (int row = 0; row < 4; ++row) m[row] = MomentRow(x, y, row, 0, count - 1);
      m[0][0] = static_cast<float>(count);
      if (count >= 4 && SolveSystem(m)) {
        const Cubic cubic = CubicOf(m);
        for (int i = 0; i < count; ++i) {
          lf0_spline[r + i] = cubic.Value(x[i]);
          slope[r + i] = cubic.Slope(x[i]);
        }
      }
      s = r + count;
    }
    // Continuation of a stretch. With window 20 and back 5, a first window on frames 0 .. 19
    // leaves s = 20, so this one starts at r = 14 and covers 14 .. 33. A single voiced frame left
    // over after a window fails the s + 1 test and keeps its value.
    if (ValueAt(v, s - 1) != 0.0f && ValueAt(v, s) != 0.0f && ValueAt(v, s + 1) != 0.0f) {
      const int r = s - back - 1;
      const int count = VoicedRun(v, r, window);
      for (int i = 0; i < count; ++i) {
        x[i] = static_cast<float>(i) * dt;
        y[i] = v[r + i];
      }
      if (count >= 4) {
        const float x0 = x[0];
        CubicSystem m{};
        // The first two rows pin value and slope at frame r to what the previous window left
        // there, so the pieces join without a step or kink. The other two rows fit the remaining
        // coefficients to the later frames by least squares.
        m[0] = {1.0f, x0, x0 * x0, x0 * x0 * x0, y[0]};
        m[1] = {0.0f, 1.0f, 2.0f * x0, 3.0f * x0 * x0, slope[r]};
        m[2] = MomentRow(x, y, 2, 1, count - 1);
        m[3] = MomentRow(x, y, 3, 1, count - 1);
        if (SolveSystem(m)) {
          const Cubic cubic = CubicOf(m);
          for (int i = 1; i < count; ++i) {
            lf0_spline[r + i] = cubic.Value(x[i]);
            slope[r + i] = cubic.Slope(x[i]);
          }
        }
      }
      // Last frame of the window; the increment below moves to the first frame after it.
      s = r + count - 1;
    }
    s = s + 1;
    // Every pass moves on, whatever the windows found.
    if (s <= pass_start) s = pass_start + 1;
  }
}

// The upper bound of 7 is about 1097 on the linear scale; rejected values become 0 and so count as
// unvoiced.
void ClearOutOfRange(std::span<float> lf0_spline) {
  for (float& v : lf0_spline) {
    if (!(v >= 0.0f && v <= 7.0f)) v = 0.0f;  // also drops values that are not numbers
  }
}

// Returns the first candidate that opens for reading. If none does, the name comes back unchanged,
// so the caller's own open fails and reports it. A name containing a slash is not searched for
// elsewhere.
std::string LocateFilterFile(const std::string& name) {
  if (std::FILE* f = std::fopen(name.c_str(), "r")) {
    std::fclose(f);
    return name;
  }
  if (name.find('/') != std::string::npos) return name;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return name;
  // Beside the program (a build folder), then in the data folder of an installed one.
  for (const std::filesystem::path& dir :
       {exe.parent_path(), exe.parent_path().parent_path() / "share" / "pitchwright"}) {
    const std::string candidate = (dir / name).string();
    if (std::FILE* f = std::fopen(candidate.c_str(), "r")) {
      std::fclose(f);
      return candidate;
    }
  }
  return name;
}

int ReadFilterFile(const std::string& name, FirFilter& filter, const RunIo& io) {
  int order = 0;
  base::Result<formats::FilterFile> read =
      io.memory != nullptr
          ? formats::ParseFilterFile(io.memory->filter, name, kMaxFilterOrder, &order)
          : formats::ReadFilterFile(LocateFilterFile(name), kMaxFilterOrder, &order);
  // order is set apart from the result, so it can be reported even when reading fails afterwards.
  if (order != 0 && io.out) std::fprintf(io.out, "Found filter order %i \n", order);
  if (!read.ok()) {
    if (read.status().kind() != base::ErrorKind::kBadData) {
      if (io.out) std::fprintf(io.out, "Couldn't open filter %s\n", name.c_str());
    } else if (io.err) {
      std::fprintf(io.err, "Filter %s\n", read.message().c_str());
    }
    return 0;
  }
  filter.h = std::move(read->coefficients);
  return 1;
}

// hfc ends up n + half long, with only the first n values aligned to the contour. An empty contour
// or filter leaves it all zeros.
void ApplyFilter(const FirFilter& filter, std::span<const float> lf0_spline,
                 std::vector<float>& hfc, int n_f0_start, int n_f0_stop, int margin) {
  const int n = static_cast<int>(lf0_spline.size());
  const int order = static_cast<int>(filter.h.size());
  const int half = filter.half();
  hfc.assign(n + half, 0.0f);
  if (n == 0 || order == 0) return;
  n_f0_stop = std::clamp(n_f0_stop, 0, n - 1);
  const int k0 = std::clamp(n_f0_start - margin, 0, n_f0_stop);

  // Padding with the held end values keeps the filter from seeing a jump to 0 at the edges. The
  // sums below stay inside this buffer for an order up to 501 and a half up to 500.
  std::vector<float> extended(n + 2 * kExtension);
  for (int i = 0; i < static_cast<int>(extended.size()); ++i) {
    const int k = i - kExtension;
    extended[i] = k < k0 ? lf0_spline[k0] : k >= n_f0_stop ? lf0_spline[n_f0_stop] : lf0_spline[k];
  }
  // Runs half frames past the contour so that the shift below still has a value for each of the n
  // frames.
  for (int m = kExtension; m <= n + half + kExtension - 1; ++m) {
    float sum = 0.0f;
    for (int c = 0; c < order; ++c) sum += filter.h[c] * extended[m - c];
    hfc[m - kExtension] = sum;
  }
  // Undo the delay of the linear-phase filter.
  for (int k = 0; k < n; ++k) hfc[k] = hfc[k + half];
}

int FilterContour(const std::string& filter_name, std::span<const float> lf0_spline,
                  std::vector<float>& hfc, int n_f0_start, int n_f0_stop, int& half, int margin,
                  const RunIo& io) {
  FirFilter filter;
  if (!ReadFilterFile(filter_name, filter, io)) return 0;
  half = filter.half();
  ApplyFilter(filter, lf0_spline, hfc, n_f0_start, n_f0_stop, margin);
  return 1;
}

// Shifts hfc so that its minimum over the contour is 0 and gives the rest to lfc; hfc + lfc equals
// the contour. With contour 5.0, hfc 0.1 and offset -0.2, lfc becomes 4.7 and hfc 0.3.
float SeparateComponents(std::span<const float> lf0_spline, std::vector<float>& hfc,
                         std::vector<float>& lfc, const RunIo& io) {
  const int n = static_cast<int>(lf0_spline.size());
  if (static_cast<int>(hfc.size()) < n) hfc.resize(n, 0.0f);
  lfc.assign(n, 0.0f);
  float offset = 100.0f;
  for (int k = 0; k < n; ++k) {
    if (hfc[k] < offset) offset = hfc[k];
  }
  if (io.out) std::fprintf(io.out, "offset %f\n", offset);
  for (int k = 0; k < n; ++k) {
    // Needs hfc before its own shift, so this line has to come first.
    lfc[k] = lf0_spline[k] - hfc[k] + offset;
    hfc[k] = hfc[k] - offset;
  }
  return offset;
}

float ShiftByOnsetMean(std::span<const AccentCommand> onsets, std::span<float> hfc,
                       std::span<float> lfc, int n_frames) {
  float m = 0.0f;
  for (const AccentCommand& a : onsets) m += ValueAt(hfc, static_cast<int>(a.T1));
  if (!onsets.empty()) m /= static_cast<float>(onsets.size());
  n_frames = std::min({n_frames, static_cast<int>(hfc.size()), static_cast<int>(lfc.size())});
  for (int k = 0; k < n_frames; ++k) {
    hfc[k] = hfc[k] - m;
    lfc[k] = lfc[k] + m;
  }
  return m;
}

}  // namespace extract
