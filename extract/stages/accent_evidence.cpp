/*
 * Checks accents against the voicing around them, with T1 and T2 read as frame positions in
 * run.lf0. One function only reports accents that cover too few usable frames and leaves run
 * unchanged; the other shortens accents in place. The report leaves voicing edges out of its
 * count, while the shortening takes edge frames as voiced.
 */
#include "extract/stages/accent_evidence.h"

#include <algorithm>
#include <cmath>

#include "extract/contour_input.h"
#include "extract/stages/voiced_frames.h"

namespace extract {
namespace {

constexpr float kMinFreePauseFrames = 30.0f;

bool IsVoiced(const Run& run, long long k) { return IsVoicedFrame(run, k); }

}  // namespace

std::vector<int> AccentsWithoutEvidence(const Run& run) {
  const long long first = std::max(run.n_f0_start, 0);
  const long long last =
      std::min<long long>(run.n_f0_stop, static_cast<long long>(run.lf0.size()) - 1);
  const auto counts = [&](long long k) {
    return k >= first && k <= last && IsVoicedInside(run, k);
  };
  std::vector<int> without;
  for (std::size_t i = 0; i < run.accents.size(); ++i) {
    const AccentCommand& a = run.accents[i];
    int frames = 0;
    // Rounding both ends up gives the whole frames of [T1, T2): 10.2 to 12.0 covers frame 11 only.
    const long long hi = static_cast<long long>(std::ceil(a.T2));
    for (long long k = static_cast<long long>(std::ceil(a.T1));
         k < hi && frames < kMinEvidenceFrames; ++k)
      frames += counts(k) ? 1 : 0;
    if (frames < kMinEvidenceFrames) without.push_back(static_cast<int>(i));
  }
  return without;
}

int ClipAccentEndsToVoicing(Run& run) {
  int moved = 0;
  for (AccentCommand& a : run.accents) {
    const long long end = static_cast<long long>(std::floor(a.T2));
    if (IsVoiced(run, end)) continue;
    // The last voiced frame before T2.
    long long k = end;
    while (k >= 0 && !IsVoiced(run, k)) --k;
    if (k < 0) continue;
    // A pause long enough for the tail of the accent to fade before the next onset.
    long long next = end;
    const long long n = static_cast<long long>(run.lf0.size());
    while (next < n && !IsVoiced(run, next)) ++next;
    // With voicing up to frame 99 and again from 125, the gap is 125 - 100 = 25 frames and the end
    // stays. If no voicing follows, any gap qualifies.
    if (next < n && static_cast<float>(next - (k + 1)) < kMinFreePauseFrames) continue;
    const float clipped = std::max(static_cast<float>(k + 1), a.T1 + kMinClippedFrames);
    if (clipped >= a.T2) continue;
    Log(run.io, "accent end %f in a pause to %f\n", a.T2, clipped);
    a.T2 = clipped;
    a.T2free = 0;
    a.T2max = clipped;
    ++moved;
  }
  return moved;
}

}  // namespace extract
