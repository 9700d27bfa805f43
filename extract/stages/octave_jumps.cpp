#include "extract/stages/octave_jumps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace extract {
namespace {

constexpr double kSemitone = 0.057762265046662105;  // ln 2 / 12
// An octave error lies this far (semitones) from the median of its surroundings at least and
// at most: 12 less or more what the melody moves within them.
constexpr double kMinOctaveSt = 9.0;
constexpr double kMaxOctaveSt = 15.0;
// The surroundings: the voiced frames within this many frames of the run, at least
// kMinContextFrames of them (else all voiced frames outside the run).
constexpr int kContextFrames = 100;
constexpr std::size_t kMinContextFrames = 20;

struct VoicedRun {
  int first = 0, end = 0;  // frames [first, end)
};

// The value at fraction q of the sorted values (which it sorts).
double Quantile(std::vector<double>& values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

std::vector<VoicedRun> SplitAtJumps(std::span<const double> ln_f0) {
  const int n = static_cast<int>(ln_f0.size());
  const double jump = kOctaveJumpSt * kSemitone;
  const auto voiced = [&](int k) { return k >= 0 && k < n && ln_f0[k] != 0.0; };
  std::vector<VoicedRun> runs;
  for (int k = 0; k < n; ++k) {
    if (!voiced(k)) continue;
    bool starts = !voiced(k - 1);
    if (!starts) {
      const double step = std::fabs(ln_f0[k] - ln_f0[k - 1]);
      // A jump within one frame, or within two with this frame half way.
      starts = step > jump || (step > 0.5 * jump && voiced(k + 1) &&
                               std::fabs(ln_f0[k + 1] - ln_f0[k - 1]) > jump);
    }
    if (starts) runs.push_back(VoicedRun{k, k});
    runs.back().end = k + 1;
  }
  return runs;
}

bool IsOctaveRun(std::span<const double> ln_f0, const VoicedRun& r, int voiced_frames) {
  const int length = r.end - r.first;
  if (length > kMaxOctaveRunFrames ||
      static_cast<float>(length) > kMaxOctaveRunShare * static_cast<float>(voiced_frames))
    return false;
  const int n = static_cast<int>(ln_f0.size());
  std::vector<double> level(ln_f0.begin() + r.first, ln_f0.begin() + r.end);
  const double median = Quantile(level, 0.5);
  std::vector<double> context;
  const auto gather = [&](int lo, int hi) {
    context.clear();
    for (int k = std::max(lo, 0); k < std::min(hi, n); ++k)
      if (ln_f0[k] != 0.0 && (k < r.first || k >= r.end)) context.push_back(ln_f0[k]);
  };
  gather(r.first - kContextFrames, r.end + kContextFrames);
  if (context.size() < kMinContextFrames) gather(0, n);
  if (context.size() < kMinContextFrames) return false;
  const double d = (median - Quantile(context, 0.5)) / kSemitone;
  if (std::fabs(d) < kMinOctaveSt || std::fabs(d) > kMaxOctaveSt) return false;
  const double outside = kOctaveOutsideSt * kSemitone;
  return d < 0.0 ? median < Quantile(context, 0.05) - outside
                 : median > Quantile(context, 0.95) + outside;
}

}  // namespace

int ClearOctaveRuns(std::span<F0Rec> records, std::span<float> f0_hz, std::FILE* log) {
  std::vector<double> ln_f0(f0_hz.size(), 0.0);
  int voiced_frames = 0;
  for (std::size_t k = 0; k < f0_hz.size(); ++k)
    if (f0_hz[k] > 0.0f) {
      ln_f0[k] = std::log(static_cast<double>(f0_hz[k]));
      ++voiced_frames;
    }
  std::vector<VoicedRun> octave_runs;
  for (const VoicedRun& r : SplitAtJumps(ln_f0))
    if (IsOctaveRun(ln_f0, r, voiced_frames)) octave_runs.push_back(r);
  int cleared = 0;
  for (const VoicedRun& r : octave_runs) {
    if (log != nullptr)
      std::fprintf(log, "octave error: frames %i-%i unvoiced\n", r.first, r.end - 1);
    for (int k = r.first; k < r.end; ++k) {
      f0_hz[k] = 0.0f;
      if (static_cast<std::size_t>(k) < records.size()) records[k].voicing = 0.0f;
    }
    cleared += r.end - r.first;
  }
  return cleared;
}

}  // namespace extract
