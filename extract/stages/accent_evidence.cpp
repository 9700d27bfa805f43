#include "extract/stages/accent_evidence.h"

#include <algorithm>
#include <cmath>

#include "extract/contour_input.h"

namespace extract {
namespace {

bool IsVoiced(const Run& run, long long k) {
  return k >= 0 && static_cast<std::size_t>(k) < run.f0_rec.size() &&
         run.f0_rec[k].voicing != 0.0f && static_cast<std::size_t>(k) < run.lf0.size() &&
         run.lf0[k] > 0.0f && run.lf0[k] != kUnvoicedMarker;
}

}  // namespace

std::vector<int> AccentsWithoutEvidence(const Run& run) {
  const long long first = std::max(run.n_f0_start, 0);
  const long long last =
      std::min<long long>(run.n_f0_stop, static_cast<long long>(run.lf0.size()) - 1);
  const auto counts = [&](long long k) {
    if (k < first || k > last || !IsVoiced(run, k)) return false;
    for (int j = 1; j <= kEvidenceEdgeFrames; ++j)
      if (!IsVoiced(run, k - j) || !IsVoiced(run, k + j)) return false;
    return true;
  };
  std::vector<int> without;
  for (std::size_t i = 0; i < run.accents.size(); ++i) {
    const AccentCommand& a = run.accents[i];
    int frames = 0;
    const long long hi = static_cast<long long>(std::ceil(a.T2));
    for (long long k = static_cast<long long>(std::ceil(a.T1));
         k < hi && frames < kMinEvidenceFrames; ++k)
      frames += counts(k) ? 1 : 0;
    if (frames < kMinEvidenceFrames) without.push_back(static_cast<int>(i));
  }
  return without;
}

}  // namespace extract
