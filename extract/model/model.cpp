#include "extract/model/model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace extract {

namespace {

// Far beyond any contour, yet small enough that index arithmetic cannot overflow.
constexpr float kFrameLimit = 1.0e12f;
// exp(-x) lies below the smallest normal float (e^-87.34) past the first bound, and
// rounds to 0 past the second (e^-105 is a fifth of the smallest subnormal).
constexpr float kSubnormalDecay = 88.0f;
constexpr float kZeroDecay = 105.0f;

}  // namespace

long long TruncFrame(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<long long>(std::clamp(value, -kFrameLimit, kFrameLimit));
}

void PhraseComponent(std::span<const PhraseCommand> phrases, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const long long n_frames = static_cast<long long>(out.size());
  // exp(-d alpha) depends on d and alpha only: commands of one time constant share its
  // values, computed once per call as far as the commands need them.
  struct Decay {
    float alpha = 0.0f;
    std::vector<float> values;  // exp(-d alpha) for d = 0, 1, ...
  };
  std::vector<Decay> decays;
  const auto decay_of = [&](float alpha, long long count) -> const std::vector<float>& {
    auto it = std::find_if(decays.begin(), decays.end(), [&](const Decay& t) {
      return std::bit_cast<std::uint32_t>(t.alpha) == std::bit_cast<std::uint32_t>(alpha);
    });
    if (it == decays.end()) {
      decays.push_back(Decay{alpha, {}});
      it = decays.end() - 1;
    }
    std::vector<float>& values = it->values;
    for (long long d = static_cast<long long>(values.size()); d < count; ++d)
      values.push_back(std::exp(-static_cast<float>(d) * alpha));
    return values;
  };
  for (const PhraseCommand& p : phrases) {
    const long long t0 = TruncFrame(p.T0);
    const long long te = std::min(TruncFrame(p.T0e), n_frames);
    // Past the underflow of the decay the response adds nothing to the sum it meets, so
    // the loop ends there; a finite amplitude and time constant are needed for that.
    const bool finite = std::isfinite(p.Ap) && std::isfinite(p.alpha) && p.alpha > 0.0f;
    const long long from = std::max(t0, 0LL);
    if (from >= te) continue;
    if (!finite) {
      for (long long j = from; j < te; ++j) {
        const float d = static_cast<float>(j - t0);
        out[j] += PhraseValue(p.Ap, d * p.alpha * p.alpha, std::exp(-d * p.alpha));
      }
      continue;
    }
    // The loop stops once d alpha > kZeroDecay; beyond the frames of out (a command long
    // before the contour) the values are computed as they are needed.
    const float zero_d = kZeroDecay / p.alpha;
    long long count = std::min(te - t0, n_frames + 1);
    if (zero_d < static_cast<float>(count)) count = static_cast<long long>(zero_d) + 2;
    const std::vector<float>& decay = decay_of(p.alpha, count);
    for (long long j = from; j < te; ++j) {
      const long long i = j - t0;
      const float d = static_cast<float>(i);
      const float x = d * p.alpha;
      if (x > kSubnormalDecay) {
        if (x > kZeroDecay) break;
        // A subnormal decay: the value lies below |100 Ap shape| 2^-126, and below half a
        // rounding unit of the sum (|sum| 2^-25) it leaves the sum as it is.
        const float scaled = 100.0f * p.Ap * (d * p.alpha * p.alpha);
        if (std::fabs(scaled) < std::fabs(out[j]) * 0x1p101f) continue;
      }
      const float e = i < static_cast<long long>(decay.size()) ? decay[static_cast<std::size_t>(i)]
                                                               : std::exp(-d * p.alpha);
      out[j] += PhraseValue(p.Ap, d * p.alpha * p.alpha, e);
    }
  }
}

void AccentComponent(std::span<const AccentCommand> accents, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const long long n_frames = static_cast<long long>(out.size());
  for (const AccentCommand& a : accents) {
    const long long first = std::max(TruncFrame(a.T1), 0LL);
    const long long end = std::min(TruncFrame(a.T2) + kAccentTailFrames, n_frames);
    for (long long j = first; j < end; ++j) out[j] += AccentValueAt(a, j);
  }
}

void AddComponents(std::span<float> a, std::span<float> b, float ln_fb, int mode) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (mode == 1)
      a[k] = ln_fb + b[k] + a[k];
    else
      b[k] = ln_fb + a[k] + b[k];
  }
}

float WeightedError(int first, int last, std::span<const float> target,
                    std::span<const float> model, std::span<const float> weight) {
  if (last - first <= 0) return 0.0f;
  const long long size =
      static_cast<long long>(std::min({target.size(), model.size(), weight.size()}));
  const long long begin = std::max<long long>(first, 0);
  const long long end = std::min<long long>(static_cast<long long>(last) + 1, size);
  float sum = 0.0f;
  for (long long i = begin; i < end; ++i) sum += std::fabs(target[i] - model[i]) * weight[i];
  return sum / static_cast<float>(last - first);
}

void CommandSignals(std::span<const AccentCommand> accents, std::span<const PhraseCommand> phrases,
                    std::span<float> acc_signal, std::span<float> phr_signal) {
  std::fill(acc_signal.begin(), acc_signal.end(), 0.0f);
  std::fill(phr_signal.begin(), phr_signal.end(), 0.0f);
  const long long n_acc = static_cast<long long>(acc_signal.size());
  for (const AccentCommand& a : accents) {
    const long long last = std::min(TruncFrame(a.T2), n_acc - 1);
    for (long long j = std::max(TruncFrame(a.T1), 0LL); j <= last; ++j) acc_signal[j] = a.Aa;
  }
  const long long n_phr = static_cast<long long>(phr_signal.size());
  for (const PhraseCommand& p : phrases) {
    const long long t = TruncFrame(p.T0);
    if (t >= 0 && t < n_phr)
      phr_signal[t] = p.Ap;
    else if (t < 0 && n_phr > 0)
      phr_signal[0] = p.Ap;
  }
}

}  // namespace extract
