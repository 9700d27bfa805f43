#include "extract/stages/onset_regrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "extract/contour_input.h"
#include "extract/model/model.h"
#include "extract/stages/pruning.h"
#include "extract/stages/refined_mode.h"
#include "extract/stages/voiced_frames.h"

namespace extract {
namespace {

// The accent judged is the first whose T1 lies within this many frames of the first voiced
// frame; its T1 is tried from kEarlyT1 frames before that frame to kLateT1 after, T2
// kMinLength to kMaxLength frames after T1.
constexpr float kAccentReach = 30.0f;
constexpr long long kEarlyT1 = 10;
constexpr long long kLateT1 = 30;
constexpr long long kMinLength = 6;
constexpr long long kMaxLength = 45;
// The grid's pair must lower the voiced error by this fraction at least.
constexpr double kMinGain = 0.02;
constexpr float kSlack = 1e-3f;
// An added accent fainter than this is what the refined mode drops at an onset.
constexpr double kMinAddedAa = 0.07;

bool Voiced(const Run& run, long long k) { return IsVoicedFrame(run, k); }

// The accent filter's step response at whole frames from 0 on, so that the shapes of the
// grid (T1 and T2 on whole frames) are differences of its values.
class StepTable {
 public:
  // The shape at x frames after T1 of an accent len frames long, limited as AccentShapeAt.
  double Shape(float beta, long long x, long long len) {
    if (beta != beta_ || x >= static_cast<long long>(step_.size())) Fill(beta, x + 1);
    double g = step_[static_cast<std::size_t>(x)];
    if (x >= len) g -= step_[static_cast<std::size_t>(x - len)];
    return std::min(g, static_cast<double>(kAccentCeiling));
  }

 private:
  void Fill(float beta, long long size) {
    if (beta != beta_) step_.clear();
    beta_ = beta;
    const std::size_t want = std::max(static_cast<std::size_t>(size), 2 * step_.size());
    for (std::size_t x = step_.size(); x < want; ++x)
      step_.push_back(AccentStepResponse(static_cast<float>(x), beta));
  }
  float beta_ = -1.0f;
  std::vector<double> step_;
};

// Whether the final pruning would remove a (too short, or its index out of bounds and not
// kept by the fit): the grid does not offer such spans.
bool PrunedAtTheEnd(const Run& run, const AccentCommand& a) {
  if (a.T2 - a.T1 <= run.variant.short_accent_frames) return true;
  const bool kept = a.fit_kept != 0 && a.Aa != 0.0f;
  return !kept && IndexTest(a.T1, a.T2, a.Aa, MaxAccentIndex(run)) != 0;
}

}  // namespace

std::optional<FirstOnsetPair> RegridFirstOnset(const Run& run, bool added) {
  if (run.phrases.empty() || (run.accents.empty() && !added)) return std::nullopt;
  const long long n = static_cast<long long>(run.lf0.size());
  const long long first = std::max(run.n_f0_start, 0);
  const long long last = std::min(static_cast<long long>(run.n_f0_stop), n - 1);
  long long k0 = first;
  while (k0 <= last && !Voiced(run, k0)) ++k0;
  if (k0 > last || k0 == 0) return std::nullopt;
  std::size_t ai = 0;
  if (added) {
    // The new accent goes before the first that starts after the earliest T1 of the grid.
    while (ai < run.accents.size() && run.accents[ai].T1 < static_cast<float>(k0 - kEarlyT1)) ++ai;
  } else {
    while (ai < run.accents.size() && run.accents[ai].T1 < static_cast<float>(k0) - kAccentReach)
      ++ai;
    if (ai == run.accents.size() ||
        std::fabs(run.accents[ai].T1 - static_cast<float>(k0)) > kAccentReach)
      return std::nullopt;
  }
  const PhraseCommand& p = run.phrases.front();
  AccentCommand a;  // the accent judged, none (Aa 0) when one is added
  a.beta = kAddedAccentBeta;
  if (!added) a = run.accents[ai];
  if (!(p.alpha > 0.0f) || !std::isfinite(p.alpha)) return std::nullopt;

  // The residual of the other commands over the frames that count.
  std::vector<PhraseCommand> phrases(run.phrases.begin() + 1, run.phrases.end());
  std::vector<AccentCommand> accents = run.accents;
  if (!added) accents.erase(accents.begin() + static_cast<long>(ai));
  std::vector<float> phr(run.lf0.size(), 0.0f), acc(run.lf0.size(), 0.0f);
  PhraseComponent(phrases, phr);
  AccentComponent(accents, acc);
  std::vector<double> r(run.lf0.size(), 0.0);
  std::vector<char> counts(run.lf0.size(), 0);
  double rr = 0.0;
  int frames = 0;
  for (long long k = first; k <= last; ++k) {
    if (!IsVoicedInside(run, k)) continue;
    r[k] = static_cast<double>(run.lf0[k]) - run.ln_fb - phr[k] - acc[k];
    counts[k] = 1;
    rr += r[k] * r[k];
    ++frames;
  }
  if (frames < 10) return std::nullopt;

  // The unit phrase response of each lead; the responses differ in their start only.
  // (The window's ends as HoldFirstPhraseAtVoicing compares them, in whole frames.)
  const float onset = static_cast<float>(k0);
  const long long lead_lo =
      static_cast<long long>(std::ceil(onset - kMaxOnsetLead / p.alpha - kSlack));
  const long long lead_hi =
      static_cast<long long>(std::floor(onset - kMinOnsetLead / p.alpha + kSlack));
  const long long te = std::min(TruncFrame(p.T0e), n);
  std::vector<double> unit(static_cast<std::size_t>(std::max(te - lead_lo, 0LL)), 0.0);
  for (std::size_t d = 0; d < unit.size(); ++d) {
    const float fd = static_cast<float>(d);
    unit[d] = PhraseValue(1.0f, fd * p.alpha * p.alpha, std::exp(-fd * p.alpha));
  }
  const auto phrase_unit = [&](long long t0, long long k) {
    return k < t0 || k >= te ? 0.0 : unit[static_cast<std::size_t>(k - t0)];
  };
  // Per lead: the sums of r p and p p over the counted frames.
  const long long leads = std::max(lead_hi - lead_lo + 1, 0LL);
  std::vector<double> rp(static_cast<std::size_t>(leads), 0.0), pp(rp.size(), 0.0);
  for (long long i = 0; i < leads; ++i) {
    const long long t0 = lead_lo + i;
    for (long long k = std::max(t0, first); k <= last && k < te; ++k) {
      if (!counts[k]) continue;
      const double v = phrase_unit(t0, k);
      rp[i] += r[k] * v;
      pp[i] += v * v;
    }
  }

  // The pair as it stands (its amplitudes as they are).
  double current = 0.0;
  {
    const long long t0 = TruncFrame(p.T0);
    for (long long k = first; k <= last; ++k) {
      if (!counts[k]) continue;
      double m = static_cast<double>(p.Ap) * phrase_unit(t0, k);
      if (!added && k >= TruncFrame(a.T1) && k < TruncFrame(a.T2) + kAccentTailFrames)
        m += AccentValueAt(a, k);
      current += (r[k] - m) * (r[k] - m);
    }
  }

  const std::size_t next = added ? ai : ai + 1;
  const float next_t1 = next < run.accents.size() ? run.accents[next].T1 : static_cast<float>(n);
  const float prev_t2 = ai > 0 ? run.accents[ai - 1].T2 : -static_cast<float>(n);
  // An added accent may be a fall with negative accents only.
  const double sign = a.Aa < 0.0f ? -1.0 : 1.0;
  const bool either = added && run.negative_accents;
  double best_drop = -1.0;
  FirstOnsetPair best{p, a, ai, added, 0.0, current};
  std::vector<double> g;
  StepTable steps;
  for (long long t1 = k0 - kEarlyT1; t1 <= k0 + kLateT1; ++t1) {
    if (static_cast<float>(t1) < prev_t2) continue;
    for (long long len = kMinLength; len <= kMaxLength; ++len) {
      AccentCommand shape = a;
      shape.T1 = static_cast<float>(t1);
      shape.T2 = static_cast<float>(t1 + len);
      if (shape.T2 > next_t1) break;
      // The accent's shape over its reach, zero on the frames that do not count.
      const long long lo = std::max(TruncFrame(shape.T1), 0LL);
      const long long hi = std::min(TruncFrame(shape.T2) + kAccentTailFrames, n);
      g.assign(static_cast<std::size_t>(std::max(hi - lo, 0LL)), 0.0);
      double ra = 0.0, aa = 0.0;
      for (long long k = lo; k < hi; ++k) {
        if (!counts[k]) continue;
        const double v = steps.Shape(shape.beta, k - t1, len);
        g[static_cast<std::size_t>(k - lo)] = v;
        ra += r[k] * v;
        aa += v * v;
      }
      if (!(aa > 0.0)) continue;
      for (long long i = 0; i < leads; ++i) {
        if (!(pp[i] > 0.0)) continue;
        const long long t0 = lead_lo + i;
        double pa = 0.0;
        for (long long k = std::max(lo, t0); k < hi && k < te; ++k)
          pa += unit[static_cast<std::size_t>(k - t0)] * g[static_cast<std::size_t>(k - lo)];
        const double det = pp[i] * aa - pa * pa;
        if (!(det > 1e-12 * pp[i] * aa)) continue;
        const double ap = (rp[i] * aa - ra * pa) / det;
        const double am = (ra * pp[i] - rp[i] * pa) / det;
        const double drop = ap * rp[i] + am * ra;  // how much the error falls below rr
        if (!(drop > best_drop) || !(ap > 0.0) || !(either ? am != 0.0 : am * sign > 0.0)) continue;
        shape.Aa = static_cast<float>(am);
        if (PrunedAtTheEnd(run, shape) || (added && std::fabs(am) < kMinAddedAa)) continue;
        best_drop = drop;
        best.phrase.T0 = static_cast<float>(t0);
        best.phrase.Ap = static_cast<float>(ap);
        best.accent.T1 = shape.T1;
        best.accent.T2 = shape.T2;
        best.accent.Aa = static_cast<float>(am);
        best.accent.pol = am < 0.0 ? -1 : 1;
      }
    }
  }
  if (best_drop < 0.0) return std::nullopt;
  best.error = rr - best_drop;
  if (added) {
    // The added accent must pay for itself as the refined mode's criterion charges it.
    const double ln_n = std::log(static_cast<double>(frames));
    if (!(frames * std::log(std::max(best.error, 1e-12) / std::max(current, 1e-12)) +
              kAccentPenalty * ln_n <
          0.0))
      return std::nullopt;
    best.accent.T1free = best.accent.T2free = 1;
  } else if (!(best.error < (1.0 - kMinGain) * current)) {
    return std::nullopt;
  }
  return best;
}

namespace {

// Each accent's T1 and T2 are tried this many frames either way.
constexpr long long kSpanReach = 12;
constexpr long long kSpanStep = 2;
// A span goes in when it lowers the error over the accent's reach by this fraction.
constexpr double kMinSpanGain = 0.05;

}  // namespace

bool RegridAccentSpans(const Run& run, std::vector<AccentCommand>& accents) {
  accents = run.accents;
  if (accents.empty()) return false;
  const long long n = static_cast<long long>(run.lf0.size());
  const long long first = std::max(run.n_f0_start, 0);
  const long long last = std::min(static_cast<long long>(run.n_f0_stop), n - 1);
  std::vector<float> phr(run.lf0.size(), 0.0f), acc(run.lf0.size(), 0.0f);
  PhraseComponent(run.phrases, phr);
  AccentComponent(accents, acc);
  // The residual of the whole model over the frames that count.
  std::vector<double> r(run.lf0.size(), 0.0);
  std::vector<char> counts(run.lf0.size(), 0);
  int frames = 0;
  for (long long k = first; k <= last; ++k) {
    if (!IsVoicedInside(run, k)) continue;
    r[k] = static_cast<double>(run.lf0[k]) - run.ln_fb - phr[k] - acc[k];
    counts[k] = 1;
    ++frames;
  }
  if (frames < 10) return false;
  bool changed = false;
  StepTable steps;
  for (std::size_t i = 0; i < accents.size(); ++i) {
    AccentCommand& a = accents[i];
    const double sign = a.Aa < 0.0f ? -1.0 : 1.0;
    const float lo_t1 = i > 0 ? accents[i - 1].T2 : -static_cast<float>(n);
    const float hi_t2 = i + 1 < accents.size() ? accents[i + 1].T1 : static_cast<float>(n);
    // The residual without a, over the frames any span of the grid reaches.
    const long long lo = std::max(TruncFrame(a.T1) - kSpanReach - 1, 0LL);
    const long long hi = std::min(TruncFrame(a.T2) + kSpanReach + 1 + kAccentTailFrames, n);
    std::vector<double> without(static_cast<std::size_t>(std::max(hi - lo, 0LL)), 0.0);
    double current = 0.0, base = 0.0;
    for (long long k = lo; k < hi; ++k) {
      if (!counts[k]) continue;
      const double with = r[k];
      const double w = with + (k >= TruncFrame(a.T1) && k < TruncFrame(a.T2) + kAccentTailFrames
                                   ? static_cast<double>(AccentValueAt(a, k))
                                   : 0.0);
      without[static_cast<std::size_t>(k - lo)] = w;
      current += with * with;
      base += w * w;
    }
    double best_drop = base - current;
    AccentCommand best = a;
    const long long t1_at = static_cast<long long>(std::lround(a.T1));
    const long long t2_at = static_cast<long long>(std::lround(a.T2));
    // The span with the amplitude that fits best, starting at t1 and len frames long.
    const auto judge = [&](long long t1, long long len) {
      AccentCommand s = a;
      s.T1 = static_cast<float>(t1);
      s.T2 = static_cast<float>(t1 + len);
      if (s.T1 < lo_t1 || s.T2 > hi_t2 || len < kMinLength) return;
      const long long slo = std::max(TruncFrame(s.T1), lo);
      const long long shi = std::min(TruncFrame(s.T2) + kAccentTailFrames, hi);
      double rg = 0.0, gg = 0.0;
      for (long long k = slo; k < shi; ++k) {
        if (!counts[k]) continue;
        const double g = steps.Shape(s.beta, k - t1, len);
        rg += without[static_cast<std::size_t>(k - lo)] * g;
        gg += g * g;
      }
      if (!(gg > 0.0) || !(rg * sign > 0.0)) return;
      const double drop = rg * rg / gg;
      if (!(drop > best_drop)) return;
      s.Aa = static_cast<float>(rg / gg);
      if (PrunedAtTheEnd(run, s)) return;
      best_drop = drop;
      best = s;
    };
    // Every kSpanStep frames, then every frame around the best.
    for (long long d1 = -kSpanReach; d1 <= kSpanReach; d1 += kSpanStep)
      for (long long d2 = -kSpanReach; d2 <= kSpanReach; d2 += kSpanStep)
        judge(t1_at + d1, t2_at + d2 - t1_at - d1);
    const long long c1 = static_cast<long long>(best.T1), c2 = static_cast<long long>(best.T2);
    if (best.T1 != a.T1 || best.T2 != a.T2)
      for (long long d1 = 1 - kSpanStep; d1 < kSpanStep; ++d1)
        for (long long d2 = 1 - kSpanStep; d2 < kSpanStep; ++d2)
          if (d1 != 0 || d2 != 0) judge(c1 + d1, c2 + d2 - c1 - d1);
    const double error = base - best_drop;
    if (!(error < (1.0 - kMinSpanGain) * current)) continue;
    // The residual with the new span in place of the old.
    for (long long k = lo; k < hi; ++k) {
      if (!counts[k]) continue;
      const double v = k >= TruncFrame(best.T1) && k < TruncFrame(best.T2) + kAccentTailFrames
                           ? static_cast<double>(AccentValueAt(best, k))
                           : 0.0;
      r[k] = without[static_cast<std::size_t>(k - lo)] - v;
    }
    a = best;
    changed = true;
  }
  return changed;
}

}  // namespace extract
