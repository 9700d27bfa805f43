#include "extract/stages/refined_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "extract/contour_input.h"
#include "extract/model/incremental_trials.h"
#include "extract/model/model.h"
#include "extract/stages/accent_evidence.h"
#include "extract/stages/amplitude_polish.h"
#include "extract/stages/onset_regrid.h"
#include "extract/stages/phrase_init.h"
#include "extract/stages/pruning.h"
#include "extract/stages/refinement.h"
#include "extract/stages/voiced_frames.h"

namespace extract {
namespace {

// (a) Phrase commands weaker than this (after the first) are no commands.
constexpr float kMinPhraseAp = 0.10f;
// (b) Accents this long (frames) are tried as two; a part keeps at least the first 6
// and the last 10 frames; the parts lie 4 frames apart.
constexpr float kMinSplitFrames = 16.0f;
constexpr float kSplitHeadFrames = 6.0f;
constexpr float kSplitTailFrames = 10.0f;
constexpr float kSplitGapFrames = 4.0f;
// Penalties per command of the information criterion, in units of ln N: a split adds
// one accent (3), keeping a phrase command costs 4, an accent 6 (kAccentPenalty in
// refined_mode.h).
constexpr double kSplitPenalty = 6.0;
constexpr double kPhrasePenalty = 4.0;
// Contura: a fall costs less than a rise. Where the contour falls between rises, the
// other reading (a lower base with rises around the dip) spends the penalty of two or
// more rises, so a rise's full penalty per fall tips a real fall into that reading.
constexpr double kFallPenalty = 4.0;
constexpr int kMinCriterionFrames = 10;
constexpr double kIndexPenalty = 6.0;
constexpr int kMaxPruneRounds = 200;
// (c) Residual stretches: start beyond 0.05 (about 0.9 semitones), go on beyond 0.025;
// at least 8 frames for rises, 10 for falls. The accent starts 3 frames before the
// stretch and ends 5 frames before its end, as the response lags its command.
constexpr float kResidualStart = 0.05f;
constexpr float kResidualGoOn = 0.025f;
constexpr int kMinRiseFrames = 8;
constexpr int kMinFallFrames = 10;
constexpr float kOnsetLead = 3.0f;
constexpr float kOffsetLead = 5.0f;
constexpr float kMinAddedFrames = 5.0f;

bool IsVoiced(const Run& run, long long k) { return IsVoicedFrame(run, k); }

// The extracted fit once more, from fresh search states.
void Refit(Run& run) { ExtractedFit(run); }

// Removals in one criterion round decided together must lie this far apart (frames), so
// that the refit after the round sees changes that do not meet.
constexpr long long kRemovalMargin = 50;
// A phrase response after its peak counts for the criterion until it falls below this.
constexpr double kPhraseScoreTail = 1e-6;

// The residual lf0 - ln Fb - model over the voiced frames of the analysed stretch, the
// frames next to voicing edges left out, into residual and voiced (both sized to lf0).
struct ResidualSums {
  double error = 0.0, sum = 0.0;
  int frames = 0;
};

ResidualSums FillResidual(const Run& run, const std::vector<PhraseCommand>& phrases,
                          const std::vector<AccentCommand>& accents, std::vector<double>& residual,
                          std::vector<char>& voiced) {
  std::vector<float> phr(run.lf0.size()), acc(run.lf0.size());
  CachedPhraseComponent(run.trial_cache, phrases, phr);
  CachedAccentComponent(run.trial_cache, accents, acc);
  ResidualSums sums;
  const int last = std::min(run.n_f0_stop, static_cast<int>(run.lf0.size()) - 1);
  for (int k = std::max(run.n_f0_start, 0); k <= last; ++k) {
    if (!IsVoicedInside(run, k)) continue;
    const double d = static_cast<double>(run.lf0[k]) - run.ln_fb - phr[k] - acc[k];
    residual[k] = d;
    voiced[k] = 1;
    sums.error += d * d;
    sums.sum += d;
    ++sums.frames;
  }
  return sums;
}

// The residual lf0 - model over the voiced frames of the analysed stretch, in double, and
// its sum of squares (the voiced error), the frames next to voicing edges left out. A trial change
// of the model is scored on the frames it touches only.
class VoicedResidual {
 public:
  VoicedResidual(const Run& run, const std::vector<PhraseCommand>& phrases,
                 const std::vector<AccentCommand>& accents)
      : size_(static_cast<long long>(run.lf0.size())),
        residual_(run.lf0.size(), 0.0),
        voiced_(run.lf0.size(), 0) {
    const ResidualSums sums = FillResidual(run, phrases, accents, residual_, voiced_);
    error_ = sums.error;
    n_ = sums.frames;
  }

  double Error() const { return error_; }
  // The voiced error over frames [lo, hi).
  double ErrorIn(long long lo, long long hi) const {
    double e = 0.0;
    for (long long k = std::max(lo, 0LL); k < std::min(hi, size_); ++k)
      if (voiced_[k]) e += residual_[k] * residual_[k];
    return e;
  }
  int Frames() const { return n_; }
  // The voiced frames in [lo, hi).
  int FramesIn(long long lo, long long hi) const {
    int frames = 0;
    for (long long k = std::max(lo, 0LL); k < std::min(hi, size_); ++k) frames += voiced_[k];
    return frames;
  }

  // The voiced error with delta[j] added to the model at frame lo + j.
  double ErrorWith(long long lo, std::span<const double> delta) const {
    return error_ + Change(lo, delta);
  }
  // Sums over the voiced frames of residual x v and v x v, v starting at frame lo.
  void Products(long long lo, std::span<const double> v, double& rv, double& vv) const {
    rv = vv = 0.0;
    for (std::size_t j = 0; j < v.size(); ++j) {
      const long long k = lo + static_cast<long long>(j);
      if (k < 0 || k >= size_ || !voiced_[k]) continue;
      rv += residual_[k] * v[j];
      vv += v[j] * v[j];
    }
  }
  // Sums over the voiced frames of u x v, both starting at frame lo.
  double Dot(long long lo, std::span<const double> u, std::span<const double> v) const {
    double uv = 0.0;
    for (std::size_t j = 0; j < u.size() && j < v.size(); ++j) {
      const long long k = lo + static_cast<long long>(j);
      if (k >= 0 && k < size_ && voiced_[k]) uv += u[j] * v[j];
    }
    return uv;
  }
  // Adds delta to the model as above.
  void Apply(long long lo, std::span<const double> delta) {
    error_ += Change(lo, delta);
    for (std::size_t j = 0; j < delta.size(); ++j) {
      const long long k = lo + static_cast<long long>(j);
      if (k >= 0 && k < size_ && voiced_[k]) residual_[k] -= delta[j];
    }
  }

 private:
  double Change(long long lo, std::span<const double> delta) const {
    double change = 0.0;
    for (std::size_t j = 0; j < delta.size(); ++j) {
      const long long k = lo + static_cast<long long>(j);
      if (k < 0 || k >= size_ || !voiced_[k]) continue;
      const double r = residual_[k], after = r - delta[j];
      change += after * after - r * r;
    }
    return change;
  }

  long long size_ = 0;
  std::vector<double> residual_;
  std::vector<char> voiced_;
  double error_ = 0.0;
  int n_ = 0;
};

// Frames [lo, hi) where a command acts, within the contour of n frames.
struct Reach {
  long long lo = 0, hi = 0;
};

Reach AccentReach(const AccentCommand& a, long long n) {
  Reach r;
  r.lo = std::max(TruncFrame(a.T1), 0LL);
  r.hi = std::max(std::min(TruncFrame(a.T2) + kAccentTailFrames, n), r.lo);
  return r;
}

// Adds sign times the response of a to values, which start at frame lo.
void AddAccent(const AccentCommand& a, double sign, long long lo, std::vector<double>& values,
               long long n) {
  const Reach r = AccentReach(a, n);
  for (long long j = std::max(r.lo, lo); j < r.hi; ++j)
    values[static_cast<std::size_t>(j - lo)] += sign * AccentValueAt(a, j);
}

// The value of p at d frames after trunc(T0), and whether its tail ends there (below
// kPhraseScoreTail after the peak).
struct PhraseSample {
  float value;
  bool ended;
};
PhraseSample SamplePhrase(const PhraseCommand& p, float d, float peak) {
  const float v = PhraseValue(p.Ap, d * p.alpha * p.alpha, std::exp(-d * p.alpha));
  return {v, d > peak && !(std::fabs(v) >= kPhraseScoreTail)};
}

// The response of p up to where its tail falls below kPhraseScoreTail, from frame reach.lo.
std::vector<double> PhraseResponse(const PhraseCommand& p, long long n, Reach& reach) {
  std::vector<double> values;
  const long long t0 = TruncFrame(p.T0);
  reach.lo = std::max(t0, 0LL);
  const long long te = std::min(TruncFrame(p.T0e), n);
  const float peak = p.alpha > 0.0f ? 1.0f / p.alpha : 0.0f;
  long long j = reach.lo;
  for (; j < te; ++j) {
    const PhraseSample s = SamplePhrase(p, static_cast<float>(j - t0), peak);
    if (s.ended) break;
    values.push_back(s.value);
  }
  reach.hi = j;
  return values;
}

// Removes the elements whose mark is set, keeping the order of the others.
template <class T>
void KeepUnmarked(std::vector<T>& list, const std::vector<char>& marks) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < list.size(); ++k)
    if (!marks[k]) list[kept++] = list[k];
  list.resize(kept);
}

// DeleteAccent of the given commands, from the last one down, in one pass over the list.
void DeleteAccents(std::vector<AccentCommand>& accents, std::span<const int> which) {
  if (which.empty()) return;
  std::vector<char> drop(accents.size(), 0);
  for (const int i : which) drop[static_cast<std::size_t>(i)] = 1;
  // Going down, the command after a removed one is the nearest kept one above it, the one
  // before it its neighbour in the list as it was.
  long long next = -1;
  for (long long k = static_cast<long long>(accents.size()) - 1; k >= 0; --k) {
    if (!drop[static_cast<std::size_t>(k)]) {
      next = k;
      continue;
    }
    const AccentCommand& a = accents[static_cast<std::size_t>(k)];
    if (a.T1free == 0 && a.T2free == 1 && next >= 0) {
      accents[static_cast<std::size_t>(next)].T1free = 0;
      accents[static_cast<std::size_t>(next)].T1min = a.T1min;
    }
    if (a.T1free == 1 && a.T2free == 0 && k > 0) {
      accents[static_cast<std::size_t>(k - 1)].T2free = 0;
      accents[static_cast<std::size_t>(k - 1)].T2max = a.T2max;
    }
  }
  KeepUnmarked(accents, drop);
}

// Frames where p acts until its tail falls below kPhraseScoreTail: the reach of
// PhraseResponse without its values. After the peak the response only falls, by a
// fraction of itself per frame, so the end is found by bisection; a response that does
// not fall (alpha not positive) is scanned frame by frame.
Reach PhraseReach(const PhraseCommand& p, long long n) {
  if (!(p.alpha > 0.0f) || !std::isfinite(p.alpha)) {
    Reach reach;
    PhraseResponse(p, n, reach);
    return reach;
  }
  const long long t0 = TruncFrame(p.T0);
  Reach reach;
  reach.lo = std::max(t0, 0LL);
  const long long te = std::min(TruncFrame(p.T0e), n);
  const float peak = 1.0f / p.alpha;
  const auto ended = [&](long long j) {
    return SamplePhrase(p, static_cast<float>(j - t0), peak).ended;
  };
  // ended is false up to the end of the tail and true after it.
  long long lo = reach.lo, hi = std::max(te, reach.lo);
  while (lo < hi) {
    const long long mid = lo + (hi - lo) / 2;
    if (ended(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  reach.hi = lo;
  return reach;
}

// The extracted fit once more, from fresh search states, of the commands that act within
// kLocalMargin frames of the changed ones; the others stay as they are. changed is
// emptied.
constexpr long long kLocalMargin = 200;

void LocalRefit(Run& run, std::vector<Reach>& changed, bool all_phrases = false) {
  std::sort(changed.begin(), changed.end(),
            [](const Reach& a, const Reach& b) { return a.lo < b.lo; });
  std::vector<Reach> merged;
  for (const Reach& r : changed) {
    const Reach wide{r.lo - kLocalMargin, r.hi + kLocalMargin};
    if (!merged.empty() && wide.lo <= merged.back().hi)
      merged.back().hi = std::max(merged.back().hi, wide.hi);
    else
      merged.push_back(wide);
  }
  const auto near_change = [&](const Reach& r) {
    auto it = std::partition_point(merged.begin(), merged.end(),
                                   [&](const Reach& m) { return m.hi <= r.lo; });
    return it != merged.end() && it->lo < std::max(r.hi, r.lo + 1);
  };
  const long long n = static_cast<long long>(run.lf0.size());
  run.frozen_accents.assign(run.accents.size(), 0);
  for (std::size_t k = 0; k < run.accents.size(); ++k)
    run.frozen_accents[k] = near_change(AccentReach(run.accents[k], n)) ? 0 : 1;
  run.frozen_phrases.assign(run.phrases.size(), 0);
  for (std::size_t k = 0; k < run.phrases.size(); ++k)
    run.frozen_phrases[k] = all_phrases || near_change(PhraseReach(run.phrases[k], n)) ? 0 : 1;
  ExtractedFit(run);
  run.frozen_accents.clear();
  run.frozen_phrases.clear();
  changed.clear();
}

// The refit after a move takes the commands near the first 3 / alpha of the responses,
// where they differ most, not near their whole tails.
constexpr float kMovedSpan = 3.0f;
Reach MovedReach(const PhraseCommand& p, long long n) {
  const long long lo = std::max(TruncFrame(p.T0), 0LL);
  return {lo, std::max(std::min(lo + TruncFrame(kMovedSpan / p.alpha), n), lo)};
}

// N ln(Ew / E): how much worse (positive) the fit gets with the error Ew.
double LogRatio(double error, int n, double changed_error) {
  const double floor = 1e-12;
  return n * std::log(std::max(changed_error, floor) / std::max(error, floor));
}

// (a) Phrase commands this close (frames) are one: the fit may split one command's
// amplitude between two that meet, and their responses differ by less than it can tell.
constexpr float kCoincidentPhraseFrames = 5.0f;

// Joins each phrase command into the one before it when it lies within
// kCoincidentPhraseFrames: the amplitudes add up (the responses of one time constant are
// linear in Ap) and T0 becomes their amplitude-weighted mean.
bool MergeCoincidentPhrases(Run& run, std::vector<Reach>* changed) {
  const long long n = static_cast<long long>(run.lf0.size());
  std::vector<PhraseCommand> kept;
  kept.reserve(run.phrases.size());
  for (const PhraseCommand& p : run.phrases) {
    if (kept.empty() || p.T0 - kept.back().T0 > kCoincidentPhraseFrames ||
        p.alpha != kept.back().alpha) {
      kept.push_back(p);
      continue;
    }
    PhraseCommand& q = kept.back();
    Log(run.io, "joining phrase command %i (T0 %f Ap %f) with the one before\n",
        static_cast<int>(kept.size()), p.T0, p.Ap);
    if (changed != nullptr) changed->push_back(MovedReach(p, n));
    const float ap = q.Ap + p.Ap;
    if (ap > 0.0f) q.T0 = (q.T0 * q.Ap + p.T0 * p.Ap) / ap;
    q.Ap = ap;
    if (q.onset == 0.0f) q.onset = p.onset;
    if (q.pauseEnd == 0.0f) q.pauseEnd = p.pauseEnd;
  }
  if (kept.size() == run.phrases.size()) return false;
  run.phrases = std::move(kept);
  return true;
}

// Whether the response of p reaches its peak (1 / alpha after T0) before the last
// analysed frame. A later command's rise cannot be told from an accent's.
bool PeakWithinContour(const Run& run, const PhraseCommand& p) {
  return p.alpha > 0.0f && p.T0 + 1.0f / p.alpha <= static_cast<float>(run.n_f0_stop);
}

// (a)
bool PrunePhrases(Run& run, std::vector<Reach>* changed = nullptr) {
  const long long n = static_cast<long long>(run.lf0.size());
  bool pruned = MergeCoincidentPhrases(run, changed);
  std::vector<PhraseCommand> kept;
  kept.reserve(run.phrases.size());
  for (std::size_t i = 0; i < run.phrases.size(); ++i) {
    const PhraseCommand& p = run.phrases[i];
    if (i > 0 && (p.Ap < kMinPhraseAp || !PeakWithinContour(run, p))) {
      Log(run.io, "deleting phrase command %i, Ap %f\n", static_cast<int>(kept.size()), p.Ap);
      if (changed != nullptr) changed->push_back(PhraseReach(p, n));
      continue;
    }
    kept.push_back(p);
  }
  if (kept.size() == run.phrases.size()) return pruned;
  run.phrases = std::move(kept);
  return true;
}

// (b)
// The amplitudes of the two parts of a split of a that fit the residual (with a taken
// off) best, by least squares over the voiced frames of a's reach [lo, lo + frames); false
// when one of them lacks a's sign or is weaker than kMinSplitAa.
constexpr float kMinSplitAa = 0.02f;

// The responses SplitAmplitudes sums over a's reach (AddAccent on zeros): a as it is,
// the same for every split of a, and the parts at unit amplitude, kept for the change of
// the model they make.
struct SplitResponses {
  SplitResponses(const AccentCommand& a, const Reach& reach, long long n)
      : whole(static_cast<std::size_t>(reach.hi - reach.lo), 0.0) {
    AddAccent(a, 1.0, reach.lo, whole, n);
  }
  std::vector<double> whole, first, second;
};

bool SplitAmplitudes(const VoicedResidual& residual, const AccentCommand& a, AccentCommand first,
                     AccentCommand second, long long lo, std::size_t frames, long long n,
                     float (&aa)[2], SplitResponses& v) {
  v.first.assign(frames, 0.0);
  v.second.assign(frames, 0.0);
  first.Aa = second.Aa = 1.0f;
  AddAccent(first, 1.0, lo, v.first, n);
  AddAccent(second, 1.0, lo, v.second, n);
  const std::vector<double>&va = v.whole, &v1 = v.first, &v2 = v.second;
  double r1 = 0.0, r2 = 0.0, g11 = 0.0, g22 = 0.0;
  residual.Products(lo, v1, r1, g11);
  residual.Products(lo, v2, r2, g22);
  const double g12 = residual.Dot(lo, v1, v2);
  r1 += residual.Dot(lo, va, v1);
  r2 += residual.Dot(lo, va, v2);
  const double det = g11 * g22 - g12 * g12;
  if (!(det > 1e-12 * g11 * g22)) return false;
  const double x1 = (r1 * g22 - r2 * g12) / det, x2 = (r2 * g11 - r1 * g12) / det;
  const double sign = a.Aa < 0.0f ? -1.0 : 1.0;
  if (!(sign * x1 >= kMinSplitAa) || !(sign * x2 >= kMinSplitAa)) return false;
  aa[0] = static_cast<float>(x1);
  aa[1] = static_cast<float>(x2);
  return true;
}

// AddAccent of a with the response its reach holds in values (on frames from lo, as
// AddAccent of a at unit amplitude on zeros leaves them) times its amplitude: each frame
// gets the same float product of amplitude and shape.
void AddAccentFrom(const AccentCommand& a, double sign, const std::vector<double>& unit,
                   long long lo, std::vector<double>& values, long long n) {
  const Reach r = AccentReach(a, n);
  for (long long j = std::max(r.lo, lo); j < r.hi; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - lo);
    values[k] += sign * static_cast<double>(a.Aa * static_cast<float>(unit[k]));
  }
}

// The parts f and s of a split of a, their amplitudes solved (SplitAmplitudes): delta the
// change of the model over a's reach, e the error with it; false when they do not split a.
bool EvaluateSplit(const VoicedResidual& residual, const AccentCommand& a, AccentCommand& f,
                   AccentCommand& s, const Reach& reach, long long n, SplitResponses& v,
                   std::vector<double>& delta, double& e) {
  const std::size_t frames = static_cast<std::size_t>(reach.hi - reach.lo);
  float aa[2] = {a.Aa, a.Aa};
  if (!SplitAmplitudes(residual, a, f, s, reach.lo, frames, n, aa, v)) return false;
  f.Aa = aa[0];
  s.Aa = aa[1];
  delta.assign(frames, 0.0);
  // AddAccent of -a, f and s in turn; a's response at its own amplitude is v.whole.
  const Reach ra = AccentReach(a, n);
  for (long long j = std::max(ra.lo, reach.lo); j < ra.hi; ++j) {
    const std::size_t k = static_cast<std::size_t>(j - reach.lo);
    delta[k] += -1.0 * v.whole[k];
  }
  AddAccentFrom(f, 1.0, v.first, reach.lo, delta, n);
  AddAccentFrom(s, 1.0, v.second, reach.lo, delta, n);
  e = residual.ErrorWith(reach.lo, delta);
  return true;
}

// Contura: the inner ends of a split fall (first.T2, second.T1) move, one at a time and
// with the amplitudes solved again, to where the parts fit best, at least kSplitGapFrames
// apart. A stretch below the level often holds two falls with the level between them;
// with the parts next to each other the least squares lets one part cover the gap as
// well, weak and long, and the later fit does not draw it back. error and delta follow
// the parts.
constexpr int kSplitEndPasses = 3;

void MoveSplitEnds(const VoicedResidual& residual, const AccentCommand& a, AccentCommand& first,
                   AccentCommand& second, const Reach& reach, long long n, double& error,
                   std::vector<double>& delta) {
  std::vector<double> trial;
  SplitResponses v(a, reach, n);
  for (int pass = 0; pass < kSplitEndPasses; ++pass) {
    bool moved = false;
    for (int end = 0; end < 2; ++end) {
      const float lo = end == 0 ? a.T1 + kSplitHeadFrames : first.T2 + kSplitGapFrames;
      const float hi = end == 0 ? second.T1 - kSplitGapFrames : a.T2 - kSplitTailFrames;
      for (float t = lo; t <= hi; t += 1.0f) {
        AccentCommand f = first, s = second;
        (end == 0 ? f.T2 : s.T1) = t;
        double e = 0.0;
        if (!EvaluateSplit(residual, a, f, s, reach, n, v, trial, e) || !(e < error)) continue;
        error = e;
        first = f;
        second = s;
        delta.swap(trial);
        moved = true;
      }
    }
    if (!moved) break;
  }
}

bool SplitAccents(Run& run, std::vector<Reach>& changed) {
  VoicedResidual residual(run, run.phrases, run.accents);
  const int n_voiced = residual.Frames();
  if (n_voiced < kMinCriterionFrames) return false;
  const long long n = static_cast<long long>(run.lf0.size());
  const double penalty = kSplitPenalty * std::log(static_cast<double>(n_voiced));
  std::vector<AccentCommand> out;
  out.reserve(run.accents.size() * 2);
  std::vector<double> delta, best_delta;
  bool split = false;
  for (const AccentCommand& a : run.accents) {
    if (a.T2 - a.T1 < kMinSplitFrames) {
      out.push_back(a);
      continue;
    }
    // Both parts lie inside the reach of a.
    const Reach reach = AccentReach(a, n);
    SplitResponses v(a, reach, n);
    double best_score = 0.0;
    float best_s = 0.0f;
    bool found = false;
    AccentCommand first = a, second = a;
    float best_aa[2] = {a.Aa, a.Aa};
    for (float s = a.T1 + kSplitHeadFrames; s <= a.T2 - kSplitTailFrames; s += 1.0f) {
      first.T2 = s;
      second.T1 = s + kSplitGapFrames;
      double e = 0.0;
      if (!EvaluateSplit(residual, a, first, second, reach, n, v, delta, e)) continue;
      const double score = LogRatio(residual.Error(), n_voiced, e) + penalty;
      if (score < 0.0 && (!found || score < best_score)) {
        found = true;
        best_score = score;
        best_s = s;
        best_aa[0] = first.Aa;
        best_aa[1] = second.Aa;
        best_delta.swap(delta);
      }
    }
    if (!found) {
      out.push_back(a);
      continue;
    }
    first.T2 = best_s;
    first.T2free = 1;
    first.Aa = best_aa[0];
    second.T1 = best_s + kSplitGapFrames;
    second.T1free = 1;
    second.Aa = best_aa[1];
    Log(run.io, "splitting accent %i at %f\n", static_cast<int>(out.size()), best_s);
    if (run.negative_accents && a.Aa < 0.0f) {
      double error = residual.ErrorWith(reach.lo, best_delta);
      MoveSplitEnds(residual, a, first, second, reach, n, error, best_delta);
      Log(run.io, "split parts T2 %f T1 %f\n", first.T2, second.T1);
    }
    out.push_back(first);
    out.push_back(second);
    residual.Apply(reach.lo, best_delta);
    changed.push_back(reach);
    split = true;
  }
  if (split) run.accents = std::move(out);
  return split;
}

// (c) and the falls of Contura.
bool AddResidualAccents(Run& run, int sign, int min_frames, std::vector<Reach>& changed,
                        const std::vector<Reach>* within = nullptr, float start = kResidualStart) {
  std::vector<AccentCommand> found = ResidualAccents(run, sign, min_frames, start);
  if (within != nullptr)
    std::erase_if(found, [&](const AccentCommand& a) {
      return std::none_of(within->begin(), within->end(), [&](const Reach& r) {
        return a.T2 > static_cast<float>(r.lo) && a.T1 < static_cast<float>(r.hi);
      });
    });
  if (found.empty()) return false;
  // One merge of the time-ordered stretches into the list: the same as inserting them one
  // by one with InsertAccent.
  std::vector<AccentCommand> out;
  out.reserve(run.accents.size() + found.size());
  std::size_t pos = 0;
  bool added = false;
  for (AccentCommand a : found) {
    const float onset = a.T1;
    while (pos < run.accents.size() && run.accents[pos].T1 <= onset)
      out.push_back(run.accents[pos++]);
    if (!out.empty()) a.T1 = std::max(a.T1, out.back().T2);
    if (pos < run.accents.size()) a.T2 = std::min(a.T2, run.accents[pos].T1);
    if (a.T2 - a.T1 <= kMinAddedFrames) continue;
    a.T1free = 1;
    a.T2free = 1;
    out.push_back(a);
    changed.push_back(AccentReach(a, static_cast<long long>(run.lf0.size())));
    Log(run.io, "adding accent T1 %f T2 %f Aa %f\n", a.T1, a.T2, a.Aa);
    added = true;
  }
  if (!added) return false;
  out.insert(out.end(), run.accents.begin() + static_cast<long>(pos), run.accents.end());
  run.accents = std::move(out);
  return true;
}

// Accents where the contour stays above (or below) the model within the reaches of the
// removed commands: a weak command the criterion removed may have covered a short
// strong accent that it could not follow.
bool RefillRemoved(Run& run, const std::vector<Reach>& removed, std::vector<Reach>& changed) {
  bool added = false;
  if (AddResidualAccents(run, +1, kMinRiseFrames, changed, &removed)) {
    LocalRefit(run, changed);
    added = true;
  }
  if (run.negative_accents && AddResidualAccents(run, -1, kMinFallFrames, changed, &removed)) {
    LocalRefit(run, changed);
    added = true;
  }
  return added;
}

// (d): one round; true when commands were removed. Every removal whose score favours the
// smaller set is a candidate; the best go first, and each one that lies clear of those
// taken (kRemovalMargin) is taken too: removals whose frames do not meet change the error
// by the sum of their changes, and the criterion of the joint removal is at most the sum
// of theirs.
bool PruneByCriterion(Run& run, std::vector<Reach>& changed,
                      std::vector<Reach>* removed_accents = nullptr) {
  const VoicedResidual residual(run, run.phrases, run.accents);
  const int n_voiced = residual.Frames();
  if (n_voiced < kMinCriterionFrames) return false;
  const long long n = static_cast<long long>(run.lf0.size());
  const double ln_n = std::log(static_cast<double>(n_voiced));
  struct Candidate {
    double score = 0.0;
    bool phrase = false;
    int index = 0;
    Reach reach;
  };
  std::vector<Candidate> candidates;
  std::vector<double> delta;
  for (std::size_t i = 1; i < run.phrases.size(); ++i) {
    Candidate c;
    delta = PhraseResponse(run.phrases[i], n, c.reach);
    for (double& v : delta) v = -v;
    c.score = LogRatio(residual.Error(), n_voiced, residual.ErrorWith(c.reach.lo, delta)) -
              kPhrasePenalty * ln_n;
    c.phrase = true;
    c.index = static_cast<int>(i);
    if (c.score < 0.0) candidates.push_back(c);
  }
  for (std::size_t i = 0; i < run.accents.size(); ++i) {
    Candidate c;
    c.reach = AccentReach(run.accents[i], n);
    delta.assign(static_cast<std::size_t>(c.reach.hi - c.reach.lo), 0.0);
    AddAccent(run.accents[i], -1.0, c.reach.lo, delta, n);
    c.score = LogRatio(residual.Error(), n_voiced, residual.ErrorWith(c.reach.lo, delta)) -
              kAccentPenalty * ln_n;
    c.index = static_cast<int>(i);
    if (c.score < 0.0) candidates.push_back(c);
  }
  if (candidates.empty()) return false;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  std::map<long long, long long> taken;  // frames [lo, hi) of the removals taken, by lo
  std::vector<int> phrases_out, accents_out;
  for (const Candidate& c : candidates) {
    const long long lo = c.reach.lo - kRemovalMargin, hi = c.reach.hi + kRemovalMargin;
    auto next = taken.lower_bound(lo);
    if (next != taken.end() && next->first < hi) continue;
    if (next != taken.begin() && std::prev(next)->second > lo) continue;
    taken.emplace(lo, hi);
    changed.push_back(c.reach);
    if (c.phrase) {
      Log(run.io, "criterion: deleting phrase command %i (%f)\n", c.index, c.score);
      phrases_out.push_back(c.index);
    } else {
      Log(run.io, "criterion: deleting command %i (%f)\n", c.index, c.score);
      accents_out.push_back(c.index);
      if (removed_accents != nullptr) removed_accents->push_back(c.reach);
    }
  }
  std::vector<char> drop(run.phrases.size(), 0);
  for (const int i : phrases_out) drop[i] = 1;
  KeepUnmarked(run.phrases, drop);
  DeleteAccents(run.accents, accents_out);
  return true;
}

// (g) Phrase commands at voicing onsets. A phrase command near the onset after a long
// unvoiced stretch moves to the lead before it that fits best (Ap solved for each lead),
// and one is tried at every such onset that has none; the criterion decides on it as on
// the others. The command then keeps its lead window in the later fits (onset).
constexpr long long kOnsetGapFrames = 25;    // unvoiced frames before an onset
constexpr long long kOnsetReachFrames = 60;  // how far a command's usual lead may miss
constexpr float kFaintOnsetAa = 0.07f;
constexpr float kFaintOnsetFrames = 20.0f;
constexpr float kMinMoveFrames = 3.0f;

// First voiced frames after kOnsetGapFrames unvoiced ones, in time order.
std::vector<long long> VoicingOnsets(const Run& run) {
  std::vector<long long> onsets;
  const int last = std::min(run.n_f0_stop, static_cast<int>(run.lf0.size()) - 1);
  long long unvoiced = 0;
  for (int k = std::max(run.n_f0_start, 0); k <= last; ++k) {
    if (!IsVoiced(run, k)) {
      ++unvoiced;
      continue;
    }
    if (unvoiced >= kOnsetGapFrames) onsets.push_back(k);
    unvoiced = 0;
  }
  return onsets;
}

// The best T0 in the lead window before onset for a phrase command like p on top of the
// residual, with its Ap solved; false when no lead gives a positive Ap.
bool BestLead(const VoicedResidual& residual, const PhraseCommand& p, long long onset, long long n,
              PhraseCommand& best, double& best_error) {
  bool found = false;
  const long long lo = onset - static_cast<long long>(kMaxOnsetLead / p.alpha);
  const long long hi = onset - static_cast<long long>(kMinOnsetLead / p.alpha);
  // The unit responses of the leads differ in where they start only: after its peak a
  // response only falls, so one response from d = 0 to the end of its tail serves them all.
  const bool falls = p.alpha > 0.0f && std::isfinite(p.alpha);
  const long long te = std::min(TruncFrame(p.T0e), n);
  std::vector<double> unit_values;
  if (falls) {
    PhraseCommand unit = p;
    unit.Ap = 1.0f;
    const float peak = 1.0f / p.alpha;
    for (long long d = 0; d < te - lo; ++d) {
      const PhraseSample s = SamplePhrase(unit, static_cast<float>(d), peak);
      if (s.ended) break;
      unit_values.push_back(s.value);
    }
  }
  const long long tail = static_cast<long long>(unit_values.size());
  std::vector<double> own;
  for (long long t0 = lo; t0 <= hi; ++t0) {
    PhraseCommand unit = p;
    unit.T0 = static_cast<float>(t0);
    unit.Ap = 1.0f;
    Reach reach;
    std::span<const double> v;
    if (falls) {
      // PhraseResponse of unit: frames from max(t0, 0) until the tail or the command ends.
      reach.lo = std::max(t0, 0LL);
      const long long d0 = reach.lo - t0, d1 = std::min(tail, te - t0);
      if (d0 < d1) v = std::span<const double>(unit_values).subspan(d0, d1 - d0);
    } else {
      own = PhraseResponse(unit, n, reach);
      v = own;
    }
    // Ap minimising the residual error: sum r v / sum v v over the voiced frames.
    double rv = 0.0, vv = 0.0;
    residual.Products(reach.lo, v, rv, vv);
    if (!(vv > 0.0) || !(rv > 0.0)) continue;
    const double ap = rv / vv;
    const double e = residual.Error() - rv * rv / vv;
    if (!found || e < best_error) {
      found = true;
      best_error = e;
      best = unit;
      best.Ap = static_cast<float>(ap);
    }
  }
  return found;
}

// Adds the commands of added, in T0 order, to phrases, which stay in T0 order.
void AddInT0Order(std::vector<PhraseCommand>& phrases, const std::vector<PhraseCommand>& added) {
  const auto by_t0 = [](const PhraseCommand& a, const PhraseCommand& b) { return a.T0 < b.T0; };
  std::vector<PhraseCommand> merged;
  merged.reserve(phrases.size() + added.size());
  std::merge(phrases.begin(), phrases.end(), added.begin(), added.end(), std::back_inserter(merged),
             by_t0);
  phrases = std::move(merged);
}

bool PlacePhrasesAtOnsets(Run& run, std::vector<Reach>& changed) {
  const std::vector<long long> onsets = VoicingOnsets(run);
  if (onsets.empty() || run.phrases.empty()) return false;
  const long long n = static_cast<long long>(run.lf0.size());
  // One residual for all moves: a command's response is added back before its search and
  // the new one taken off after it, so each move costs the frames it reaches.
  VoicedResidual residual(run, run.phrases, run.accents);
  if (residual.Frames() < kMinCriterionFrames) return false;
  bool moved = false;
  std::vector<char> has_command(onsets.size(), 0);
  std::vector<double> response;
  for (std::size_t i = 0; i < run.phrases.size(); ++i) {
    PhraseCommand& p = run.phrases[i];
    const long long usual = TruncFrame(p.T0 + kUsualOnsetLead / p.alpha);
    // The nearest onset within kOnsetReachFrames of where p's onset usually lies.
    auto it = std::lower_bound(onsets.begin(), onsets.end(), usual);
    std::size_t nearest = onsets.size();
    long long nearest_distance = kOnsetReachFrames + 1;
    for (auto c = it == onsets.begin() ? it : std::prev(it); c != onsets.end() && c <= it; ++c) {
      const long long d = std::llabs(*c - usual);
      if (d < nearest_distance) {
        nearest_distance = d;
        nearest = static_cast<std::size_t>(c - onsets.begin());
      }
    }
    if (nearest == onsets.size()) continue;
    has_command[nearest] = 1;
    if (i == 0) continue;  // the first command has its own window
    Reach old_reach;
    response = PhraseResponse(p, n, old_reach);
    for (double& v : response) v = -v;
    residual.Apply(old_reach.lo, response);  // the residual without p
    PhraseCommand best;
    double best_error = 0.0;
    bool found = BestLead(residual, p, onsets[nearest], n, best, best_error);
    p.onset = static_cast<float>(onsets[nearest]);
    // A command already within a frame or two of its best lead stays, and needs no refit.
    if (found && std::fabs(best.T0 - p.T0) < kMinMoveFrames) found = false;
    if (found) {
      changed.push_back(MovedReach(p, n));
      Log(run.io, "phrase command %i to the onset at %lli: T0 %f Ap %f\n", static_cast<int>(i),
          onsets[nearest], best.T0, best.Ap);
      p.T0 = best.T0;
      p.Ap = best.Ap;
      moved = true;
    }
    Reach new_reach;
    response = PhraseResponse(p, n, new_reach);
    residual.Apply(new_reach.lo, response);
    if (found) changed.push_back(MovedReach(p, n));
  }
  std::vector<PhraseCommand> added;
  for (std::size_t o = 0; o < onsets.size(); ++o) {
    if (has_command[o]) continue;
    const PhraseCommand& like = run.phrases.back();
    PhraseCommand best;
    double best_error = 0.0;
    if (!BestLead(residual, like, onsets[o], n, best, best_error)) continue;
    if (best.T0 <= run.phrases.front().T0) continue;  // never before the first command
    const double gain = LogRatio(best_error, residual.Frames(), residual.Error());
    if (gain < kPhrasePenalty * std::log(static_cast<double>(residual.Frames()))) continue;
    best.onset = static_cast<float>(onsets[o]);
    Log(run.io, "adding phrase command at the onset at %lli: T0 %f Ap %f\n", onsets[o], best.T0,
        best.Ap);
    Reach reach;
    response = PhraseResponse(best, n, reach);
    residual.Apply(reach.lo, response);
    changed.push_back(MovedReach(best, n));
    added.push_back(best);
  }
  if (!added.empty()) {
    AddInT0Order(run.phrases, added);
    moved = true;
  }
  return moved;
}

// The outliers judged in one round lie this far apart (their windows, frames either side of
// their reach, do not meet), so that one refit serves them all and each is scored by the
// change of the error within its window.
constexpr long long kJudgeWindow = kLocalMargin + 2 * kAccentTailFrames;

// (f) The joint least-squares fit of the amplitudes and the base; a command it leaves too
// weak for the final pruning goes, and the rest are fitted once more.
// The final pruning of accents and phrase commands, the reaches of those it removes added
// to changed.
void PruneFinalRecording(Run& run, std::vector<Reach>& changed) {
  const std::vector<AccentCommand> before = run.accents;
  PruneFinal(run);
  // The pruning keeps the order of the accents it leaves.
  const long long n = static_cast<long long>(run.lf0.size());
  for (std::size_t i = 0, kept = 0; i < before.size(); ++i) {
    if (kept < run.accents.size() && run.accents[kept].T1 == before[i].T1 &&
        run.accents[kept].T2 == before[i].T2) {
      ++kept;
      continue;
    }
    changed.push_back(AccentReach(before[i], n));
  }
  PrunePhrases(run, &changed);
}

void PolishFinal(Run& run) {
  PolishAmplitudes(run);
  std::vector<Reach> changed;
  PruneFinalRecording(run, changed);
  if (changed.empty()) return;
  LocalRefit(run, changed);
  PolishAmplitudes(run);
}

// (g') A phrase mostly starts after a pause. A phrase command (after the first) that the
// onset search left without a voicing onset must be clearly stronger than the weakest one
// kept (kMinPhraseAp): the fit puts weak ones where a slow stretch of the tracked contour
// is easier to follow with a phrase response than with accents, and the criterion cannot
// tell those, as they explain as much of it as true ones do. Stronger ones stay, as a
// phrase may start without a pause.
constexpr float kMinOffsetPhraseAp = 1.25f * kMinPhraseAp;

bool DropOffsetPhrases(Run& run, std::vector<Reach>& changed) {
  const long long n = static_cast<long long>(run.lf0.size());
  std::vector<PhraseCommand> kept;
  kept.reserve(run.phrases.size());
  for (std::size_t i = 0; i < run.phrases.size(); ++i) {
    const PhraseCommand& p = run.phrases[i];
    if (i > 0 && p.onset == 0.0f && p.Ap < kMinOffsetPhraseAp) {
      Log(run.io, "deleting phrase command %i (T0 %f Ap %f): no voicing onset\n",
          static_cast<int>(kept.size()), p.T0, p.Ap);
      changed.push_back(MovedReach(p, n));
      continue;
    }
    kept.push_back(p);
  }
  if (kept.size() == run.phrases.size()) return false;
  run.phrases = std::move(kept);
  return true;
}

// The dwelling base of Contura: ln Fb and the phrase amplitudes (T0 as they are) fitted
// to lf0 with a redescending weight, so that rises and falls alike drop out and the fit
// settles where the contour dwells between accents. The width of the weight narrows
// over the rounds; commands whose Ap turns out below kMinPhraseAp (after the first) go.
constexpr double kDwellWidths[] = {0.30, 0.20, 0.14, 0.10, 0.10, 0.10, 0.10, 0.10, 0.10};
// The levelled reading is kept unless the first one's criterion is this much lower, in
// units of the log of the contour's frame count: its base is where the contour dwells,
// while the first reading's base under the dips lets its rises follow the tracker's
// slow errors as well, which lowers its criterion. The stretches where the first reading
// is better go to it afterwards (SpliceStretches). Falls of the levelled reading weaker
// than kMinFallAa go.
constexpr double kFirstMargin = 10.0;
constexpr float kMinFallAa = 0.10f;

// Solves the symmetric positive system m x = b in place (Cholesky); false if singular.
bool SolveSymmetric(std::vector<double>& m, std::vector<double>& b, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) {
    double d = m[j * n + j];
    for (std::size_t k = 0; k < j; ++k) d -= m[j * n + k] * m[j * n + k];
    if (!(d > 1e-12)) return false;
    d = std::sqrt(d);
    m[j * n + j] = d;
    for (std::size_t i = j + 1; i < n; ++i) {
      double v = m[i * n + j];
      for (std::size_t k = 0; k < j; ++k) v -= m[i * n + k] * m[j * n + k];
      m[i * n + j] = v / d;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    double v = b[i];
    for (std::size_t k = 0; k < i; ++k) v -= m[i * n + k] * b[k];
    b[i] = v / m[i * n + i];
  }
  for (std::size_t i = n; i-- > 0;) {
    double v = b[i];
    for (std::size_t k = i + 1; k < n; ++k) v -= m[k * n + i] * b[k];
    b[i] = v / m[i * n + i];
  }
  return true;
}

// The phrase commands after the first that start no voicing onset (their usual onset
// lies more than kOnsetReachFrames from every one) go: in the levelled reading a phrase
// command carries the level of what follows a pause, and dips within are falls.
void KeepPhrasesAtOnsets(Run& run) {
  const std::vector<long long> onsets = VoicingOnsets(run);
  std::vector<char> drop(run.phrases.size(), 0);
  for (std::size_t i = 1; i < run.phrases.size(); ++i) {
    const PhraseCommand& p = run.phrases[i];
    const long long usual = TruncFrame(p.T0 + kUsualOnsetLead / p.alpha);
    bool near = false;
    for (const long long o : onsets) near = near || std::llabs(o - usual) <= kOnsetReachFrames;
    drop[i] = near ? 0 : 1;
  }
  KeepUnmarked(run.phrases, drop);
}

// Every onset without a command gets one at the usual lead; the dwelling fit solves its
// amplitude with the others and drops it when weak.
void AddPhrasesAtBareOnsets(Run& run) {
  const PhraseCommand like = run.phrases.back();
  std::vector<PhraseCommand> added;
  for (const long long o : VoicingOnsets(run)) {
    bool near = false;
    for (const PhraseCommand& p : run.phrases)
      near =
          near || std::llabs(TruncFrame(p.T0 + kUsualOnsetLead / p.alpha) - o) <= kOnsetReachFrames;
    PhraseCommand q = like;
    q.T0 = static_cast<float>(o) - kUsualOnsetLead / q.alpha;
    q.onset = static_cast<float>(o);
    if (near || q.T0 <= run.phrases.front().T0) continue;
    added.push_back(q);
  }
  if (added.empty()) return;
  AddInT0Order(run.phrases, added);
}

// The first phrase command starts the voicing: in the levelled reading it keeps the lead
// window before the first voiced frame (at the usual lead when it lies outside), so that
// it cannot lie early with a fall at the onset making up for it. True when it moved.
bool HoldFirstPhraseAtVoicing(Run& run) {
  const int last = std::min(run.n_f0_stop, static_cast<int>(run.lf0.size()) - 1);
  int k = std::max(run.n_f0_start, 0);
  while (k <= last && !IsVoiced(run, k)) ++k;
  if (k > last || k == 0) return false;
  PhraseCommand& p = run.phrases.front();
  const float onset = static_cast<float>(k);
  p.onset = onset;
  if (p.T0 >= onset - kMaxOnsetLead / p.alpha && p.T0 <= onset - kMinOnsetLead / p.alpha)
    return false;
  p.T0 = onset - kUsualOnsetLead / p.alpha;
  return true;
}

bool FitDwellingBase(Run& run) {
  KeepPhrasesAtOnsets(run);
  if (run.phrases.empty()) return false;
  AddPhrasesAtBareOnsets(run);
  HoldFirstPhraseAtVoicing(run);
  const long long n = static_cast<long long>(run.lf0.size());
  std::vector<long long> frames;
  const int last = std::min(run.n_f0_stop, static_cast<int>(n) - 1);
  for (int k = std::max(run.n_f0_start, 0); k <= last; ++k)
    if (IsVoiced(run, k)) frames.push_back(k);
  if (static_cast<int>(frames.size()) < kMinCriterionFrames) return false;
  // Each attempt fits the commands left by the one before.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::size_t p = run.phrases.size();
    const std::size_t base = run.fixed_fb ? 0 : 1;
    const std::size_t m = base + p;
    std::vector<std::vector<double>> unit(p);
    std::vector<long long> lo(p);
    for (std::size_t i = 0; i < p; ++i) {
      PhraseCommand u = run.phrases[i];
      u.Ap = 1.0f;
      Reach reach;  // the unit response of command i, from frame lo[i]
      unit[i] = PhraseResponse(u, n, reach);
      lo[i] = reach.lo;
    }
    // The non-zero entries of each frame's row (the base, then the commands in order):
    // a phrase response reaches a few commands on, so the sums skip the others.
    std::vector<std::size_t> row_start(frames.size() + 1, 0);
    std::vector<std::pair<std::size_t, double>> entries;
    for (std::size_t f = 0; f < frames.size(); ++f) {
      row_start[f] = entries.size();
      if (base) entries.emplace_back(0, 1.0);
      for (std::size_t i = 0; i < p; ++i) {
        const long long j = frames[f] - lo[i];
        if (j < 0 || j >= static_cast<long long>(unit[i].size())) continue;
        const double v = unit[i][static_cast<std::size_t>(j)];
        if (v != 0.0) entries.emplace_back(base + i, v);
      }
    }
    row_start[frames.size()] = entries.size();
    std::vector<double> x(m, 0.0);
    std::vector<double> model(frames.size(), 0.0);
    for (std::size_t f = 0; f < frames.size(); ++f) {
      double v = run.fixed_fb ? run.ln_fb : 0.0;
      for (std::size_t e = row_start[f]; e < row_start[f + 1]; ++e)
        if (entries[e].first >= base)
          v += run.phrases[entries[e].first - base].Ap * entries[e].second;
      model[f] = run.fixed_fb ? v : v + run.ln_fb;
    }
    bool solved = true;
    for (const double width : kDwellWidths) {
      std::vector<double> mat(m * m, 0.0), rhs(m, 0.0);
      for (std::size_t f = 0; f < frames.size(); ++f) {
        const double y = run.lf0[static_cast<std::size_t>(frames[f])];
        const double r = (y - model[f]) / width;
        if (std::fabs(r) >= 1.0) continue;
        const double w = (1.0 - r * r) * (1.0 - r * r);
        const double target = run.fixed_fb ? y - run.ln_fb : y;
        for (std::size_t ea = row_start[f]; ea < row_start[f + 1]; ++ea) {
          const auto [a, va] = entries[ea];
          rhs[a] += w * va * target;
          for (std::size_t eb = row_start[f]; eb <= ea; ++eb)
            mat[a * m + entries[eb].first] += w * va * entries[eb].second;
        }
      }
      for (std::size_t a = 0; a < m; ++a) {
        mat[a * m + a] += 1e-9;
        for (std::size_t b = a + 1; b < m; ++b) mat[a * m + b] = mat[b * m + a];
      }
      if (!SolveSymmetric(mat, rhs, m)) {
        solved = false;
        break;
      }
      x = rhs;
      for (std::size_t f = 0; f < frames.size(); ++f) {
        double v = base ? x[0] : run.ln_fb;
        for (std::size_t e = row_start[f]; e < row_start[f + 1]; ++e)
          if (entries[e].first >= base) v += x[entries[e].first] * entries[e].second;
        model[f] = v;
      }
    }
    if (!solved) return false;
    // Weak commands (after the first) go, and the fit runs again without them.
    std::vector<char> drop(p, 0);
    bool dropped = false;
    for (std::size_t i = 1; i < p; ++i)
      if (x[base + i] < kMinPhraseAp) drop[i] = dropped = 1;
    if (dropped) {
      KeepUnmarked(run.phrases, drop);
      continue;
    }
    if (!(x[base] > 0.0)) return false;  // the first command must lift the level
    if (base) run.ln_fb = static_cast<float>(x[0]);
    for (std::size_t i = 0; i < p; ++i) run.phrases[i].Ap = static_cast<float>(x[base + i]);
    return true;
  }
  return false;
}

// Information criterion of the run's lists: N ln(E / N) plus the penalties of its
// commands; smaller is better.
double CommandCriterion(const Run& run) {
  const VoicedResidual residual(run, run.phrases, run.accents);
  const int n = std::max(residual.Frames(), 1);
  const double ln_n = std::log(static_cast<double>(n));
  const auto falls = std::count_if(run.accents.begin(), run.accents.end(),
                                   [](const AccentCommand& a) { return a.Aa < 0.0f; });
  const auto rises = static_cast<long>(run.accents.size()) - falls;
  return n * std::log(std::max(residual.Error(), 1e-12) / n) +
         ln_n * (kPhrasePenalty * static_cast<double>(run.phrases.size()) +
                 kAccentPenalty * static_cast<double>(rises) +
                 kFallPenalty * static_cast<double>(falls));
}

// (f) Accents beyond the index bound of the mode (long and weak ones, common in real
// speech) go only when their neighbours can take over: each is removed and the commands
// near it refit; it comes back, marked for the final pruning, when the fit is then worse
// by more than kIndexPenalty ln N.

bool IsIndexOutlier(const Run& run, const AccentCommand& a) {
  if (a.fit_kept != 0 || a.Aa == 0.0f || a.T2 - a.T1 <= run.variant.short_accent_frames)
    return false;
  const float index = AccentIndex(a.T1, a.T2, a.Aa);
  return index > MaxAccentIndex(run);
}

// True when a neighbour of accents[k] within its tail has the other sign: a long weak
// command between falls and rises stands for the base line, not for an accent.
bool NextToOpposite(const std::vector<AccentCommand>& accents, std::size_t k) {
  const AccentCommand& a = accents[k];
  const auto opposite = [&](const AccentCommand& b) {
    return (b.Aa < 0.0f) != (a.Aa < 0.0f) && b.Aa != 0.0f;
  };
  const float reach = static_cast<float>(kAccentTailFrames);
  if (k > 0 && opposite(accents[k - 1]) && a.T1 - accents[k - 1].T2 < reach) return true;
  if (k + 1 < accents.size() && opposite(accents[k + 1]) && accents[k + 1].T1 - a.T2 < reach)
    return true;
  return false;
}

// An accent judged in one round of JudgeIndexOutliers or JudgeTailAccents: its place in
// the list before the round and the window its removal is scored in.
struct JudgedAccent {
  AccentCommand accent;
  Reach window;
  std::size_t index;
};

// The accents that select takes, in time order, each clear of the window of the last.
template <class Select>
std::vector<JudgedAccent> ClearCandidates(const Run& run, Select select) {
  const long long n = static_cast<long long>(run.lf0.size());
  std::vector<JudgedAccent> out;
  long long free_from = std::numeric_limits<long long>::min();
  for (std::size_t k = 0; k < run.accents.size(); ++k) {
    const AccentCommand& a = run.accents[k];
    if (!select(a)) continue;
    const Reach reach = AccentReach(a, n);
    const Reach window{reach.lo - kJudgeWindow, reach.hi + kJudgeWindow};
    if (window.lo < free_from) continue;
    free_from = window.hi;
    out.push_back({a, window, k});
  }
  return out;
}

// A judged accent comes back where the refit left room for it (between its neighbours),
// and its reach goes to changed; nullptr when too little room is left.
const AccentCommand* PutBack(Run& run, AccentCommand a, std::vector<Reach>& changed) {
  std::size_t pos = 0;
  while (pos < run.accents.size() && run.accents[pos].T1 <= a.T1) ++pos;
  if (pos > 0) a.T1 = std::max(a.T1, run.accents[pos - 1].T2);
  if (pos < run.accents.size()) a.T2 = std::min(a.T2, run.accents[pos].T1);
  if (a.T2 - a.T1 <= kMinAddedFrames) return nullptr;
  const auto at = run.accents.insert(run.accents.begin() + static_cast<long>(pos), a);
  changed.push_back(AccentReach(a, static_cast<long long>(run.lf0.size())));
  return &*at;
}

void JudgeIndexOutliers(Run& run, std::vector<Reach>& touched) {
  const long long n = static_cast<long long>(run.lf0.size());
  std::vector<Reach> changed;
  for (int round = 0; round < kMaxPruneRounds; ++round) {
    const VoicedResidual before(run, run.phrases, run.accents);
    const int n_voiced = before.Frames();
    if (n_voiced < kMinCriterionFrames) return;
    // The outliers of this round, in time order, each clear of the window of the last.
    const std::vector<JudgedAccent> trials =
        ClearCandidates(run, [&](const AccentCommand& a) { return IsIndexOutlier(run, a); });
    if (trials.empty()) return;
    std::vector<int> which;
    std::vector<char> opposite;
    for (const JudgedAccent& t : trials) {
      which.push_back(static_cast<int>(t.index));
      opposite.push_back(NextToOpposite(run.accents, t.index) ? 1 : 0);
      changed.push_back(AccentReach(t.accent, n));
    }
    // An accent added in the place of another is not replaced in turn.
    std::vector<Reach> reaches;
    for (const JudgedAccent& t : trials)
      if (t.accent.replaces == 0) reaches.push_back(AccentReach(t.accent, n));
    DeleteAccents(run.accents, which);
    touched.insert(touched.end(), changed.begin(), changed.end());
    LocalRefit(run, changed);
    // Accents where the contour then stays above (below) the model within the reaches:
    // a long weak command often stands for a short strong one the fit could not reach.
    const std::vector<AccentCommand> prior = run.accents;
    std::vector<Reach> refill;
    AddResidualAccents(run, +1, kMinRiseFrames, refill, &reaches);
    if (run.negative_accents) AddResidualAccents(run, -1, kMinFallFrames, refill, &reaches);
    std::vector<char> added(run.accents.size(), 0);
    for (std::size_t k = 0, j = 0; k < run.accents.size(); ++k) {
      const AccentCommand& a = run.accents[k];
      if (j < prior.size() && prior[j].T1 == a.T1 && prior[j].T2 == a.T2 && prior[j].Aa == a.Aa)
        ++j;
      else
        added[k] = 1;
    }
    for (std::size_t k = 0; k < run.accents.size(); ++k)
      if (added[k]) run.accents[k].replaces = 1;
    touched.insert(touched.end(), refill.begin(), refill.end());
    if (!refill.empty()) LocalRefit(run, refill);
    const VoicedResidual after(run, run.phrases, run.accents);
    const double ln_n = std::log(static_cast<double>(n_voiced));
    const double penalty = kIndexPenalty * ln_n;
    std::vector<int> undo;
    std::vector<double> costs;
    for (std::size_t i = 0; i < trials.size(); ++i) {
      const JudgedAccent& t = trials[i];
      const double change =
          after.ErrorIn(t.window.lo, t.window.hi) - before.ErrorIn(t.window.lo, t.window.hi);
      std::vector<int> in_window;
      for (std::size_t k = 0; k < run.accents.size(); ++k)
        if (added[k] && run.accents[k].T2 > static_cast<float>(t.window.lo) &&
            run.accents[k].T1 < static_cast<float>(t.window.hi))
          in_window.push_back(static_cast<int>(k));
      const double cost = LogRatio(before.Error(), n_voiced, before.Error() + change) - penalty +
                          kAccentPenalty * ln_n * static_cast<double>(in_window.size());
      costs.push_back(cost);
      if (cost > 0.0 && !opposite[i]) {
        undo.insert(undo.end(), in_window.begin(), in_window.end());
        for (const int k : in_window) changed.push_back(AccentReach(run.accents[k], n));
      } else {
        for (const int k : in_window)
          Log(run.io, "index: T1 %f T2 %f in its place\n", run.accents[k].T1, run.accents[k].T2);
      }
    }
    std::sort(undo.begin(), undo.end());
    DeleteAccents(run.accents, undo);
    for (std::size_t i = 0; i < trials.size(); ++i) {
      const JudgedAccent& t = trials[i];
      const double cost = costs[i];
      if (cost > 0.0 && !opposite[i]) {
        // It comes back where the refit left room for it, and the refit takes it in again.
        AccentCommand a = t.accent;
        a.fit_kept = 1;
        const AccentCommand* back = PutBack(run, a, changed);
        if (back == nullptr) continue;
        Log(run.io, "index: keeping command T1 %f T2 %f (%f)\n", back->T1, back->T2, cost);
      } else {
        Log(run.io, "index: deleting command T1 %f T2 %f (%f)\n", t.accent.T1, t.accent.T2, cost);
      }
    }
    touched.insert(touched.end(), changed.begin(), changed.end());
    if (!changed.empty()) LocalRefit(run, changed);
  }
}

}  // namespace

double BaseFrequencyPercentile(const Run& run) { return run.negative_accents ? 0.10 : 0.03; }

void RefinedBaseFrequency(Run& run) {
  std::vector<float> values;
  if (!run.fixed_fb) {
    const int last = std::min(run.n_f0_stop, static_cast<int>(run.lf0.size()) - 1);
    for (int k = std::max(run.n_f0_start, 0); k <= last; ++k)
      if (IsVoiced(run, k)) values.push_back(run.lf0[k]);
  }
  if (values.empty()) {
    DetermineBaseFrequency(run);
    return;
  }
  std::sort(values.begin(), values.end());
  const double position = BaseFrequencyPercentile(run) * static_cast<double>(values.size() - 1);
  run.ln_fb = values[static_cast<std::size_t>(position)];
  Log(run.io, "fmin %f\n", std::exp(run.ln_fb));
  for (float& v : run.lfc) v -= run.ln_fb;
}

double VoicedError(const Run& run, const std::vector<PhraseCommand>& phrases,
                   const std::vector<AccentCommand>& accents, int& n) {
  std::vector<float> phr(run.lf0.size()), acc(run.lf0.size());
  CachedPhraseComponent(run.trial_cache, phrases, phr);
  CachedAccentComponent(run.trial_cache, accents, acc);
  double sum = 0.0;
  n = 0;
  const int last = std::min(run.n_f0_stop, static_cast<int>(run.lf0.size()) - 1);
  for (int k = std::max(run.n_f0_start, 0); k <= last; ++k) {
    if (!IsVoiced(run, k)) continue;
    const double d = static_cast<double>(run.lf0[k]) - run.ln_fb - phr[k] - acc[k];
    sum += d * d;
    ++n;
  }
  return sum;
}

std::vector<AccentCommand> ResidualAccents(const Run& run, int sign, int min_frames, float start) {
  const int n_frames = static_cast<int>(run.lf0_spline.size());
  std::vector<float> phr(n_frames), acc(n_frames);
  CachedPhraseComponent(run.trial_cache, run.phrases, phr);
  CachedAccentComponent(run.trial_cache, run.accents, acc);
  std::vector<char> in_pause(n_frames, 0);
  for (const Pause& p : run.pauses)
    for (int k = std::max(static_cast<int>(p.start) + 1, 0);
         k < n_frames && static_cast<float>(k) < p.end; ++k)
      if (static_cast<float>(k) > p.start) in_pause[k] = 1;
  const int first = std::max(run.n_f0_start, 0);
  const int last = std::min(run.n_f0_stop, n_frames - 1);
  // The residual on the side of sign, so that rises and falls are found alike.
  const auto r = [&](int k) { return sign * (run.lf0_spline[k] - (run.ln_fb + phr[k] + acc[k])); };
  std::vector<AccentCommand> found;
  for (int k = first; k <= last;) {
    if (in_pause[k] || r(k) <= start) {
      ++k;
      continue;
    }
    const int s = k;
    float peak = r(k);
    int e = k + 1;
    while (e <= last && !in_pause[e] && r(e) > kResidualGoOn) peak = std::max(peak, r(e++));
    if (e - s >= min_frames) {
      AccentCommand a;
      a.T1 = static_cast<float>(s) - kOnsetLead;
      a.T2 = static_cast<float>(e) - kOffsetLead;
      a.pol = sign;
      a.beta = kAddedAccentBeta;
      a.Aa = sign * peak / kAccentCeiling;
      if (a.T2 - a.T1 > kMinAddedFrames) found.push_back(a);
    }
    k = e;
  }
  return found;
}

bool InsertAccent(std::vector<AccentCommand>& accents, AccentCommand a) {
  std::size_t pos = 0;
  while (pos < accents.size() && accents[pos].T1 <= a.T1) ++pos;
  if (pos > 0) a.T1 = std::max(a.T1, accents[pos - 1].T2);
  if (pos < accents.size()) a.T2 = std::min(a.T2, accents[pos].T1);
  if (a.T2 - a.T1 <= kMinAddedFrames) return false;
  a.T1free = 1;
  a.T2free = 1;
  accents.insert(accents.begin() + static_cast<long>(pos), a);
  return true;
}

namespace {

// Falls weaker than kMinFallAa go: a fall that small lies within what the level itself
// may be off by (the width of the dwelling fit), and is most often the dip beside a weak
// rise that the level took in.
bool DropWeakFalls(Run& run, std::vector<Reach>& changed) {
  const long long n = static_cast<long long>(run.lf0.size());
  std::vector<int> weak;
  for (std::size_t i = 0; i < run.accents.size(); ++i) {
    const AccentCommand& a = run.accents[i];
    if (a.Aa < 0.0f && -a.Aa < kMinFallAa) {
      weak.push_back(static_cast<int>(i));
      changed.push_back(AccentReach(a, n));
      Log(run.io, "deleting weak fall %i, Aa %f\n", static_cast<int>(i), a.Aa);
    }
  }
  DeleteAccents(run.accents, weak);
  return !weak.empty();
}

// An accent weaker than this (about 0.35 semitones, below what the tracker can tell) is
// none: the polish may leave a long one there, kept by an earlier judgement, standing in
// for the base line between its neighbours.
constexpr float kNegligibleAa = 0.02f;

// The accents under kNegligibleAa go; true when there were any.
bool DropNegligibleAccents(Run& run, std::vector<Reach>& changed) {
  const long long n = static_cast<long long>(run.lf0.size());
  std::vector<int> negligible;
  for (std::size_t i = 0; i < run.accents.size(); ++i) {
    const AccentCommand& a = run.accents[i];
    if (std::fabs(a.Aa) >= kNegligibleAa) continue;
    negligible.push_back(static_cast<int>(i));
    changed.push_back(AccentReach(a, n));
    Log(run.io, "deleting negligible accent %i, T1 %f T2 %f Aa %f\n", static_cast<int>(i), a.T1,
        a.T2, a.Aa);
  }
  DeleteAccents(run.accents, negligible);
  return !negligible.empty();
}

// A faint accent starting at an onset after a pause is most often the phrase command's
// own shape missing the contour for a few frames: it goes, and the refit takes its place.
bool DropFaintOnsetAccents(Run& run, std::vector<Reach>& changed) {
  const long long n = static_cast<long long>(run.lf0.size());
  const std::vector<long long> onsets = VoicingOnsets(run);
  std::vector<int> faint;
  for (std::size_t i = 0; i < run.accents.size(); ++i) {
    const AccentCommand& a = run.accents[i];
    if (std::fabs(a.Aa) >= kFaintOnsetAa) continue;
    const bool at_onset = std::any_of(onsets.begin(), onsets.end(), [&](long long o) {
      return std::fabs(a.T1 - static_cast<float>(o)) <= kFaintOnsetFrames;
    });
    if (!at_onset) continue;
    faint.push_back(static_cast<int>(i));
    changed.push_back(AccentReach(a, n));
    Log(run.io, "deleting faint accent %i at an onset, T1 %f Aa %f\n", static_cast<int>(i), a.T1,
        a.Aa);
  }
  DeleteAccents(run.accents, faint);
  return !faint.empty();
}

// Contura: an accent whose command holds no voiced frame acts on the contour through its
// tail only: the fit puts one in a pause to shape the first frames after it, which the
// criteria leave out, and in the contours with falls it mostly stands for the level of a
// fall at the onset. Each is removed and the commands near it refit; it comes back when
// the criterion of its window is then worse by more than its penalty.
constexpr int kMaxTailVoiced = 0;

bool IsTailAccent(const Run& run, const AccentCommand& a) {
  int voiced = 0;
  const long long last = std::min(TruncFrame(a.T2), static_cast<long long>(run.lf0.size()) - 1);
  for (long long k = std::max(TruncFrame(a.T1), 0LL); k <= last && voiced <= kMaxTailVoiced; ++k)
    if (IsVoiced(run, static_cast<int>(k))) ++voiced;
  return a.Aa != 0.0f && voiced <= kMaxTailVoiced;
}

// True when accents were removed; the reaches of every change are added to touched.
bool JudgeTailAccents(Run& run, std::vector<Reach>& touched) {
  const long long n = static_cast<long long>(run.lf0.size());
  bool removed_any = false;
  std::vector<AccentCommand> kept;  // judged and kept: not judged again
  const auto judged = [&](const AccentCommand& a) {
    return std::any_of(kept.begin(), kept.end(), [&](const AccentCommand& b) {
      return (a.Aa < 0.0f) == (b.Aa < 0.0f) && a.T1 < b.T2 && b.T1 < a.T2;
    });
  };
  for (int round = 0; round < kMaxPruneRounds; ++round) {
    const VoicedResidual before(run, run.phrases, run.accents);
    const int n_voiced = before.Frames();
    if (n_voiced < kMinCriterionFrames) break;
    // The tail accents of this round, in time order, each clear of the window of the last.
    const std::vector<JudgedAccent> trials = ClearCandidates(
        run, [&](const AccentCommand& a) { return IsTailAccent(run, a) && !judged(a); });
    if (trials.empty()) break;
    std::vector<int> which;
    std::vector<Reach> changed;
    for (const JudgedAccent& t : trials) {
      which.push_back(static_cast<int>(t.index));
      changed.push_back(AccentReach(t.accent, n));
    }
    DeleteAccents(run.accents, which);
    touched.insert(touched.end(), changed.begin(), changed.end());
    LocalRefit(run, changed);
    const VoicedResidual after(run, run.phrases, run.accents);
    const double penalty = kAccentPenalty * std::log(static_cast<double>(n_voiced));
    for (const JudgedAccent& t : trials) {
      const double change =
          after.ErrorIn(t.window.lo, t.window.hi) - before.ErrorIn(t.window.lo, t.window.hi);
      const double cost = LogRatio(before.Error(), n_voiced, before.Error() + change) - penalty;
      Log(run.io, "tail accent T1 %f T2 %f Aa %f: %s (%f)\n", t.accent.T1, t.accent.T2, t.accent.Aa,
          cost > 0.0 ? "kept" : "deleted", cost);
      if (!(cost > 0.0)) {
        removed_any = true;
        continue;
      }
      // It comes back where the refit left room for it, and the refit takes it in again.
      kept.push_back(t.accent);
      PutBack(run, t.accent, changed);
    }
    touched.insert(touched.end(), changed.begin(), changed.end());
    LocalRefit(run, changed);
  }
  return removed_any;
}

// The first reading may have lifted the level after a pause with rises: it is offered the
// phrase commands the dwelling fit keeps at onsets where it has none, and the steps after
// judge them as their own.
void OfferOnsetPhrases(Run& run, const std::vector<PhraseCommand>& at_onsets) {
  const long long n = static_cast<long long>(run.lf0.size());
  const auto usual = [](const PhraseCommand& p) {
    return TruncFrame(p.T0 + kUsualOnsetLead / p.alpha);
  };
  std::vector<Reach> changed;
  std::vector<PhraseCommand> added;
  for (std::size_t i = 1; i < at_onsets.size(); ++i) {
    const PhraseCommand& q = at_onsets[i];
    bool near = false;
    for (const PhraseCommand& p : run.phrases)
      near = near || std::llabs(usual(p) - usual(q)) <= kOnsetReachFrames;
    if (near || q.T0 <= run.phrases.front().T0) continue;
    Log(run.io, "offering the phrase command at T0 %f Ap %f\n", q.T0, q.Ap);
    added.push_back(q);
    changed.push_back(MovedReach(q, n));
  }
  if (added.empty()) return;
  AddInT0Order(run.phrases, added);
  LocalRefit(run, changed);
}

// Contura's readings often differ stretch by stretch: one reading for the whole contour
// loses where the other explains a stretch better. A stretch runs from one voicing onset
// after a pause to the next, and a stretch starts where the pause before it does (a rise
// that lifts the level after a pause may start before the voicing). Accents belong
// to the stretch of their start, phrase commands (after the first, which starts the
// voicing) to that of the onset nearest their usual one.
struct Stretches {
  std::vector<long long> bounds;  // stretch s is [bounds[s], bounds[s + 1])
  std::vector<long long> onsets;  // its first voiced frame

  std::size_t Count() const { return onsets.size(); }
  std::size_t OfAccent(const AccentCommand& a) const {
    const auto inner = bounds.begin() + 1;
    return static_cast<std::size_t>(std::upper_bound(inner, bounds.end() - 1, TruncFrame(a.T1)) -
                                    inner);
  }
  std::size_t OfPhrase(const PhraseCommand& p) const {
    const long long t = TruncFrame(p.T0 + kUsualOnsetLead / p.alpha);
    const auto it = std::lower_bound(onsets.begin(), onsets.end(), t);
    std::size_t s = static_cast<std::size_t>(it - onsets.begin());
    if (s == onsets.size() || (s > 0 && t - onsets[s - 1] < onsets[s] - t)) --s;
    return s;
  }
};

Stretches ContourStretches(const Run& run) {
  Stretches st;
  const long long n = static_cast<long long>(run.lf0.size());
  const int last = std::min(run.n_f0_stop, static_cast<int>(n) - 1);
  int k = std::max(run.n_f0_start, 0);
  while (k <= last && !IsVoiced(run, k)) ++k;
  st.bounds.push_back(0);
  st.onsets.push_back(k);
  for (const long long o : VoicingOnsets(run)) {
    if (o <= st.onsets.front()) continue;
    long long end = o - 1;  // the last voiced frame before the pause
    while (end > 0 && !IsVoiced(run, static_cast<int>(end))) --end;
    st.bounds.push_back(end + 1);
    st.onsets.push_back(o);
  }
  st.bounds.push_back(n);
  return st;
}

// The commands of stretch s of from replace those of to (the first phrase command stays);
// the reaches of both go to changed.
void TakeStretch(Run& to, const Run& from, const Stretches& st, std::size_t s,
                 std::vector<Reach>& changed) {
  const long long n = static_cast<long long>(to.lf0.size());
  const auto in = [&](const AccentCommand& a) { return st.OfAccent(a) == s; };
  for (const AccentCommand& a : to.accents)
    if (in(a)) changed.push_back(AccentReach(a, n));
  std::erase_if(to.accents, in);
  for (const AccentCommand& a : from.accents)
    if (in(a) && InsertAccent(to.accents, a)) changed.push_back(AccentReach(a, n));
  std::vector<PhraseCommand> kept{to.phrases.front()}, added;
  for (std::size_t i = 1; i < to.phrases.size(); ++i) {
    if (st.OfPhrase(to.phrases[i]) != s)
      kept.push_back(to.phrases[i]);
    else
      changed.push_back(MovedReach(to.phrases[i], n));
  }
  for (std::size_t i = 1; i < from.phrases.size(); ++i) {
    if (st.OfPhrase(from.phrases[i]) != s) continue;
    added.push_back(from.phrases[i]);
    changed.push_back(MovedReach(from.phrases[i], n));
  }
  to.phrases = std::move(kept);
  AddInT0Order(to.phrases, added);
}

// Whether two readings hold the same commands in stretch s: as many phrase commands, and
// accents of the same signs that start and end within a frame of each other.
bool SameStretch(const Run& a, const Run& b, const Stretches& st, std::size_t s) {
  const auto range = [&](const std::vector<AccentCommand>& list) {
    const auto before = [](const AccentCommand& c, long long t) { return TruncFrame(c.T1) < t; };
    auto lo =
        s == 0 ? list.begin() : std::lower_bound(list.begin(), list.end(), st.bounds[s], before);
    auto hi = s + 1 == st.Count() ? list.end()
                                  : std::lower_bound(lo, list.end(), st.bounds[s + 1], before);
    return std::span<const AccentCommand>(lo, hi);
  };
  const std::span<const AccentCommand> x = range(a.accents), y = range(b.accents);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i].T1 - y[i].T1) > 1.0f || std::fabs(x[i].T2 - y[i].T2) > 1.0f ||
        (x[i].Aa < 0.0f) != (y[i].Aa < 0.0f))
      return false;
  const auto phrases = [&](const std::vector<PhraseCommand>& list) {
    return std::count_if(list.begin() + 1, list.end(),
                         [&](const PhraseCommand& p) { return st.OfPhrase(p) == s; });
  };
  return phrases(a.phrases) == phrases(b.phrases);
}

bool SameResponse(const AccentCommand& a, const AccentCommand& b) {
  return a.T1 == b.T1 && a.T2 == b.T2 && a.Aa == b.Aa && a.beta == b.beta;
}
bool SameResponse(const PhraseCommand& a, const PhraseCommand& b) {
  return a.T0 == b.T0 && a.T0e == b.T0e && a.Ap == b.Ap && a.alpha == b.alpha;
}

// The change of the model from the lists of before to those of after, ln Fb left out, on
// the frames from lo: the commands both hold in the same order add nothing, so the change
// covers the reaches of the others only.
struct ModelChange {
  long long lo = 0;
  std::vector<double> delta;
};

// The commands of x and y (in time order) that the other lacks, by a walk over both.
template <typename T, typename Key>
void Unshared(const std::vector<T>& x, const std::vector<T>& y, Key key,
              std::vector<const T*>& only_x, std::vector<const T*>& only_y) {
  std::size_t i = 0, j = 0;
  while (i < x.size() || j < y.size()) {
    if (i < x.size() && j < y.size() && SameResponse(x[i], y[j])) {
      ++i;
      ++j;
    } else if (j == y.size() || (i < x.size() && key(x[i]) <= key(y[j]))) {
      only_x.push_back(&x[i++]);
    } else {
      only_y.push_back(&y[j++]);
    }
  }
}

ModelChange ChangeBetween(const std::vector<PhraseCommand>& before_phrases,
                          const std::vector<AccentCommand>& before_accents,
                          const std::vector<PhraseCommand>& after_phrases,
                          const std::vector<AccentCommand>& after_accents, long long n) {
  std::vector<const AccentCommand*> old_accents, new_accents;
  Unshared(
      before_accents, after_accents, [](const AccentCommand& a) { return a.T1; }, old_accents,
      new_accents);
  std::vector<const PhraseCommand*> old_phrases, new_phrases;
  Unshared(
      before_phrases, after_phrases, [](const PhraseCommand& p) { return p.T0; }, old_phrases,
      new_phrases);
  long long lo = n, hi = 0;
  for (const auto* list : {&old_accents, &new_accents})
    for (const AccentCommand* a : *list) {
      const Reach r = AccentReach(*a, n);
      lo = std::min(lo, r.lo);
      hi = std::max(hi, r.hi);
    }
  for (const auto* list : {&old_phrases, &new_phrases})
    for (const PhraseCommand* p : *list) {
      const Reach r = PhraseReach(*p, n);
      lo = std::min(lo, r.lo);
      hi = std::max(hi, r.hi);
    }
  ModelChange change;
  if (hi <= lo) return change;
  change.lo = lo;
  change.delta.assign(static_cast<std::size_t>(hi - lo), 0.0);
  for (const AccentCommand* a : old_accents) AddAccent(*a, -1.0, lo, change.delta, n);
  for (const AccentCommand* a : new_accents) AddAccent(*a, +1.0, lo, change.delta, n);
  for (const auto* list : {&old_phrases, &new_phrases}) {
    const double sign = list == &old_phrases ? -1.0 : 1.0;
    for (const PhraseCommand* p : *list) {
      Reach r;
      const std::vector<double> v = PhraseResponse(*p, n, r);
      for (long long k = std::max(r.lo, lo); k < std::min(r.hi, hi); ++k)
        change.delta[static_cast<std::size_t>(k - lo)] +=
            sign * v[static_cast<std::size_t>(k - r.lo)];
    }
  }
  return change;
}

// What a fit of the run changes (ExtractedFit sets the weights and the components as
// well), kept so that a trial on the run itself can be undone without a copy of the run.
struct FitState {
  std::vector<PhraseCommand> phrases;
  std::vector<AccentCommand> accents;
  float ln_fb = 0.0f;
  SearchState fb_search;
  std::vector<float> weight, phr_comp, acc_comp;

  explicit FitState(const Run& run)
      : phrases(run.phrases),
        accents(run.accents),
        ln_fb(run.ln_fb),
        fb_search(run.fb_search),
        weight(run.weight),
        phr_comp(run.phr_comp),
        acc_comp(run.acc_comp) {}
  void RestoreTo(Run& run) {
    run.phrases.swap(phrases);
    run.accents.swap(accents);
    run.ln_fb = ln_fb;
    run.fb_search = fb_search;
    run.weight.swap(weight);
    run.phr_comp.swap(phr_comp);
    run.acc_comp.swap(acc_comp);
  }
};

// The residual of VoicedResidual under changes of ln Fb as well: a change of the base
// shifts every frame, so the residual is kept with a common offset and its sum, and a
// change is scored and applied on the frames its commands reach only.
class ShiftedResidual {
 public:
  explicit ShiftedResidual(const Run& run)
      : stored_(run.lf0.size(), 0.0), voiced_(run.lf0.size(), 0) {
    const ResidualSums sums = FillResidual(run, run.phrases, run.accents, stored_, voiced_);
    error_ = sums.error;
    sum_ = sums.sum;
    n_ = sums.frames;
  }

  double Error() const { return error_; }
  int Frames() const { return n_; }
  // The error with the base raised by shift and the change added.
  double ErrorWith(const ModelChange& c, double shift) const {
    double e = error_ - 2.0 * shift * sum_ + shift * shift * n_;
    ForChange(c, [&](double t, double d) {
      const double a = t - shift, b = a - d;
      e += b * b - a * a;
    });
    return e;
  }
  void Apply(const ModelChange& c, double shift) {
    error_ = ErrorWith(c, shift);
    double changed = 0.0;
    ForChange(c, [&](double, double d) { changed += d; });
    sum_ -= shift * n_ + changed;
    offset_ += shift;
    for (std::size_t j = 0; j < c.delta.size(); ++j) {
      const std::size_t k = static_cast<std::size_t>(c.lo) + j;
      if (k < stored_.size() && voiced_[k]) stored_[k] -= c.delta[j];
    }
  }

 private:
  // f(residual, delta) over the voiced frames of the change.
  template <typename F>
  void ForChange(const ModelChange& c, F f) const {
    for (std::size_t j = 0; j < c.delta.size(); ++j) {
      const std::size_t k = static_cast<std::size_t>(c.lo) + j;
      if (k < stored_.size() && voiced_[k]) f(stored_[k] - offset_, c.delta[j]);
    }
  }

  std::vector<double> stored_;  // the residual plus offset_
  std::vector<char> voiced_;
  double offset_ = 0.0, error_ = 0.0, sum_ = 0.0;
  int n_ = 0;
};

// Contura: the kept reading tries the other's commands stretch by stretch, each with one
// local refit of the commands near them; the criterion keeps the better (judged on the
// frames the change reaches, and only when the fit gets no worse). The pruning and the
// polish follow once, after all stretches.
bool SpliceStretches(Run& run, const Run& other) {
  if (run.phrases.empty() || other.phrases.empty()) return false;
  const Stretches st = ContourStretches(run);
  ShiftedResidual residual(run);
  const int frames = std::max(residual.Frames(), 1);
  const double ln_n = std::log(static_cast<double>(frames));
  std::vector<Reach> taken;
  const long long n = static_cast<long long>(run.lf0.size());
  for (std::size_t s = 0; s < st.Count(); ++s) {
    if (SameStretch(run, other, st, s)) continue;
    // The trial runs on the run itself and is undone when it loses.
    FitState kept(run);
    std::vector<Reach> changed;
    TakeStretch(run, other, st, s, changed);
    if (changed.empty()) {
      kept.RestoreTo(run);
      continue;
    }
    const std::vector<Reach> reaches = changed;
    LocalRefit(run, changed);
    const ModelChange change =
        ChangeBetween(kept.phrases, kept.accents, run.phrases, run.accents, n);
    const double shift = static_cast<double>(run.ln_fb) - kept.ln_fb;
    const double error = residual.Error(), after = residual.ErrorWith(change, shift);
    const double floor = 1e-12;
    const double commands =
        kPhrasePenalty *
            (static_cast<double>(run.phrases.size()) - static_cast<double>(kept.phrases.size())) +
        kAccentPenalty *
            (static_cast<double>(run.accents.size()) - static_cast<double>(kept.accents.size()));
    const double gain =
        frames * std::log(std::max(error, floor) / std::max(after, floor)) - ln_n * commands;
    Log(run.io, "splicing the other reading at %lli-%lli: criterion %f lower\n", st.bounds[s],
        st.bounds[s + 1], gain);
    if (!(gain > 0.0) || after > error) {
      kept.RestoreTo(run);
      continue;
    }
    residual.Apply(change, shift);
    taken.insert(taken.end(), reaches.begin(), reaches.end());
  }
  if (taken.empty()) return false;
  // The taken stretches are pruned as the run will be and fitted once more from fresh
  // search states, then polished.
  PruneFinalRecording(run, taken);
  LocalRefit(run, taken);
  PolishFinal(run);
  return true;
}

// Contura: a phrase command of the first reading (after the first) whose usual onset lies
// near no voicing onset, where the levelled reading holds a fall ending about where its
// response lifts the level (from kOffsetFallBefore frames before its T0 to
// kOffsetFallAfter after it), stands in for that fall: the base under the dip with a phrase
// command lifting the level after it follows the contour about as well as the fall does,
// and the criterion favours the phrase command, which costs fewer commands. It goes, as
// the levelled reading has none there (KeepPhrasesAtOnsets); one that lies late in a
// stretch whose onset has no command moves to that onset's usual lead instead. Commands
// within a stretch without such a fall stay: in speech they mostly carry a reset of the
// level. The commands near the changed ones are refit once (accents added where the
// contour then stays off the model would follow the level the command left, not falls and
// rises). True when commands changed.
constexpr float kOffsetFallBefore = 50.0f;
constexpr float kOffsetFallAfter = 80.0f;

bool KeepFirstReadingAtOnsets(Run& run, const Run& levelled) {
  if (run.phrases.size() < 2) return false;
  const long long n = static_cast<long long>(run.lf0.size());
  const std::vector<long long> onsets = VoicingOnsets(run);
  const auto usual = [](const PhraseCommand& p) {
    return TruncFrame(p.T0 + kUsualOnsetLead / p.alpha);
  };
  const auto at_onset = [&](long long o, const std::vector<PhraseCommand>& phrases) {
    return std::any_of(phrases.begin(), phrases.end(), [&](const PhraseCommand& p) {
      return std::llabs(usual(p) - o) <= kOnsetReachFrames;
    });
  };
  std::vector<PhraseCommand> kept{run.phrases.front()}, moved;
  std::vector<Reach> changed;
  for (std::size_t i = 1; i < run.phrases.size(); ++i) {
    const PhraseCommand& p = run.phrases[i];
    const long long u = usual(p);
    const bool fall =
        std::any_of(levelled.accents.begin(), levelled.accents.end(), [&](const AccentCommand& a) {
          return a.Aa < 0.0f && a.T2 >= p.T0 - kOffsetFallBefore && a.T2 <= p.T0 + kOffsetFallAfter;
        });
    if (!fall || std::any_of(onsets.begin(), onsets.end(),
                             [&](long long o) { return std::llabs(o - u) <= kOnsetReachFrames; })) {
      kept.push_back(p);
      continue;
    }
    changed.push_back(MovedReach(p, n));
    // The onset of the stretch p lies in, when no command starts it.
    const auto it = std::upper_bound(onsets.begin(), onsets.end(), u);
    PhraseCommand q = p;
    if (it != onsets.begin()) q.T0 = static_cast<float>(*std::prev(it)) - kUsualOnsetLead / p.alpha;
    if (it == onsets.begin() || q.T0 <= run.phrases.front().T0 ||
        at_onset(*std::prev(it), run.phrases) || at_onset(*std::prev(it), moved)) {
      Log(run.io, "deleting phrase command T0 %f Ap %f of the first reading: no voicing onset\n",
          p.T0, p.Ap);
      continue;
    }
    q.onset = static_cast<float>(*std::prev(it));
    Log(run.io, "phrase command T0 %f Ap %f of the first reading to the onset at %lli\n", p.T0,
        p.Ap, *std::prev(it));
    changed.push_back(MovedReach(q, n));
    moved.push_back(q);
  }
  if (changed.empty()) return false;
  run.phrases = std::move(kept);
  AddInT0Order(run.phrases, moved);
  LocalRefit(run, changed, true);
  PolishFinal(run);
  return true;
}

// (i) Accents whose interval holds no frame the criteria count go
// (stages/accent_evidence.h); accents are added where the contour then stays above the
// model, and judged as the others.
bool DropAccentsWithoutEvidence(Run& run, std::vector<Reach>& changed) {
  const std::vector<int> without = AccentsWithoutEvidence(run);
  const long long n = static_cast<long long>(run.lf0.size());
  for (const int i : without) {
    const AccentCommand& a = run.accents[static_cast<std::size_t>(i)];
    changed.push_back(AccentReach(a, n));
    Log(run.io, "deleting accent %i without voiced frames, T1 %f T2 %f Aa %f\n", i, a.T1, a.T2,
        a.Aa);
  }
  DeleteAccents(run.accents, without);
  return !without.empty();
}

// (j) Accent ends in long pauses move back to the voicing (stages/accent_evidence.h); the
// commands after them take up the onset, and accents are added where the contour then stays
// above the model, judged as the others.
void ClipAccentEnds(Run& run, std::vector<Reach>& changed) {
  const long long n = static_cast<long long>(run.lf0.size());
  Run trial = run;
  if (ClipAccentEndsToVoicing(trial) == 0) return;
  std::vector<Reach> moved, trial_changed = changed;
  for (std::size_t i = 0; i < run.accents.size(); ++i)
    if (run.accents[i].T2 != trial.accents[i].T2) moved.push_back(AccentReach(run.accents[i], n));
  trial_changed.insert(trial_changed.end(), moved.begin(), moved.end());
  LocalRefit(trial, trial_changed);
  if (AddResidualAccents(trial, +1, kMinRiseFrames, trial_changed, &moved))
    LocalRefit(trial, trial_changed);
  for (int round = 0; round < kMaxPruneRounds && PruneByCriterion(trial, trial_changed); ++round)
    LocalRefit(trial, trial_changed);
  // The ends in the pauses stay where the fit put them when that is worth more than a
  // command on the criterion.
  const double margin = kAccentPenalty * std::log(static_cast<double>(run.lf0.size() + 1));
  if (CommandCriterion(trial) > CommandCriterion(run) + margin) return;
  run = std::move(trial);
  changed = std::move(trial_changed);
}

// The first phrase command and the accent at the first voicing onset, searched together
// (stages/onset_regrid.h): the pair goes in when, after a refit of the commands near it,
// the run fits better with it.
void RegridFirstOnsetPair(Run& run, bool added) {
  const std::optional<FirstOnsetPair> pair = RegridFirstOnset(run, added);
  if (!pair) return;
  const long long n = static_cast<long long>(run.lf0.size());
  Run trial = run;
  PhraseCommand& p = trial.phrases.front();
  std::vector<Reach> changed{MovedReach(p, n)};
  p.T0 = pair->phrase.T0;
  p.Ap = pair->phrase.Ap;
  changed.push_back(MovedReach(p, n));
  const auto at = trial.accents.begin() + static_cast<long>(pair->accent_index);
  if (added) {
    trial.accents.insert(at, pair->accent);
  } else {
    changed.push_back(AccentReach(*at, n));
    at->T1 = pair->accent.T1;
    at->T2 = pair->accent.T2;
    at->Aa = pair->accent.Aa;
  }
  changed.push_back(AccentReach(pair->accent, n));
  LocalRefit(trial, changed, true);
  PolishFinal(trial);
  int nv = 0;
  const double before = VoicedError(run, run.phrases, run.accents, nv);
  const double after = VoicedError(trial, trial.phrases, trial.accents, nv);
  Log(run.io, "first onset pair%s T0 %f, accent T1 %f T2 %f: error %f, before %f\n",
      added ? " (accent added)" : "", pair->phrase.T0, pair->accent.T1, pair->accent.T2, after,
      before);
  if (after < before && CommandCriterion(trial) < CommandCriterion(run)) run = std::move(trial);
}

// Every accent's span on the grid (stages/onset_regrid.h), kept when, after a refit of the
// commands near the changed ones, the run fits better.
void RegridSpans(Run& run) {
  Run trial = run;
  if (!RegridAccentSpans(run, trial.accents)) return;
  PolishAmplitudes(trial);
  int nv = 0;
  const double before = VoicedError(run, run.phrases, run.accents, nv);
  const double after = VoicedError(trial, trial.phrases, trial.accents, nv);
  Log(run.io, "accent spans on the grid: error %f, before %f\n", after, before);
  if (after < before && CommandCriterion(trial) < CommandCriterion(run)) run = std::move(trial);
}

// Steps (a) to (e) on the run's lists as they stand.
void PostFitSteps(Run& run, bool levelled = false) {
  // Each change refits the commands near it.
  std::vector<Reach> changed;
  if (PrunePhrases(run, &changed)) LocalRefit(run, changed);
  if (SplitAccents(run, changed)) LocalRefit(run, changed);
  if (AddResidualAccents(run, +1, kMinRiseFrames, changed)) LocalRefit(run, changed);
  if (run.negative_accents && AddResidualAccents(run, -1, kMinFallFrames, changed))
    LocalRefit(run, changed);
  if (PlacePhrasesAtOnsets(run, changed)) LocalRefit(run, changed);
  if (DropOffsetPhrases(run, changed)) {
    // Accents where the dropped commands leave the contour above (or below) the model.
    const std::vector<Reach> dropped = changed;
    LocalRefit(run, changed);
    if (AddResidualAccents(run, +1, kMinRiseFrames, changed, &dropped)) LocalRefit(run, changed);
    if (run.negative_accents && AddResidualAccents(run, -1, kMinFallFrames, changed, &dropped))
      LocalRefit(run, changed);
  }
  std::vector<Reach> removed;
  for (int round = 0; round < kMaxPruneRounds && PruneByCriterion(run, changed, &removed); ++round)
    LocalRefit(run, changed);
  if (!removed.empty() && RefillRemoved(run, removed, changed))
    for (int round = 0; round < kMaxPruneRounds && PruneByCriterion(run, changed); ++round)
      LocalRefit(run, changed);
  // The levelled reading: weak falls go, and rises may take their place.
  if (levelled && DropWeakFalls(run, changed)) {
    LocalRefit(run, changed);
    if (AddResidualAccents(run, +1, kMinRiseFrames, changed)) LocalRefit(run, changed);
    for (int round = 0; round < kMaxPruneRounds && PruneByCriterion(run, changed); ++round)
      LocalRefit(run, changed);
  }
  if (!run.negative_accents) ClipAccentEnds(run, changed);
  JudgeIndexOutliers(run, changed);
  // Without falls the final pruning judges the amplitudes of the last fit only: those of
  // the refits before it are not yet the commands' own.
  if (run.negative_accents) PruneFinalRecording(run, changed);
  if (!run.negative_accents && DropAccentsWithoutEvidence(run, changed)) {
    // Accents where the contour then stays above the model, judged as the others.
    const std::vector<Reach> dropped = changed;
    LocalRefit(run, changed);
    if (AddResidualAccents(run, +1, kMinRiseFrames, changed, &dropped)) LocalRefit(run, changed);
    for (int round = 0; round < kMaxPruneRounds && PruneByCriterion(run, changed); ++round)
      LocalRefit(run, changed);
  }
  // With falls the last fit takes all phrase commands and the accents near the final
  // changes; without them all commands, which suits the rises-only fit better.
  if (run.negative_accents)
    LocalRefit(run, changed, true);
  else
    Refit(run);
  PolishFinal(run);
}

// Last of all, the accents the polish left negligible go; the amplitudes are solved again
// (the times stay: without a command that small the fit barely changes).
void DropNegligible(Run& run) {
  std::vector<Reach> changed;
  if (DropNegligibleAccents(run, changed)) PolishAmplitudes(run);
}

// Weak rises between strong ones that the first search never proposed (it starts at
// kResidualStart), and in Contura weak falls: stretches beyond the chosen reading from
// kLateStart on, all taken with one local refit; each new one stays only when the
// criterion wants it, as (d) judges (a fall under kMinFallAa goes too). The reading
// changes only when its criterion is then lower.
constexpr float kLateStart = 0.03f;

// A stretch is refit only when its accent, with the amplitude solved on the residual as it
// stands, already gains this much (in ln N) of the kAccentPenalty it must earn.
constexpr double kLateScreen = 3.0;

// The reaches [T1, T2) of the late stretches worth a refit.
std::vector<Reach> LateCandidates(const Run& run, int sign, int min_frames) {
  std::vector<Reach> worth;
  const std::vector<AccentCommand> found = ResidualAccents(run, sign, min_frames, kLateStart);
  if (found.empty()) return worth;
  const VoicedResidual residual(run, run.phrases, run.accents);
  const int n_voiced = residual.Frames();
  if (n_voiced < kMinCriterionFrames) return worth;
  const long long n = static_cast<long long>(run.lf0.size());
  const double need = kLateScreen * std::log(static_cast<double>(n_voiced));
  std::vector<double> unit;
  for (AccentCommand a : found) {
    a.Aa = static_cast<float>(sign);
    const Reach reach = AccentReach(a, n);
    unit.assign(static_cast<std::size_t>(reach.hi - reach.lo), 0.0);
    AddAccent(a, 1.0, reach.lo, unit, n);
    double rv = 0.0, vv = 0.0;
    residual.Products(reach.lo, unit, rv, vv);
    if (!(rv > 0.0 && vv > 0.0)) continue;
    const double with = std::max(residual.Error() - rv * rv / vv, 0.0);
    if (LogRatio(with, n_voiced, residual.Error()) > need)
      worth.push_back({TruncFrame(a.T1), TruncFrame(a.T2) + 1});
  }
  return worth;
}

void AddLateRises(Run& run, int sign = +1, int min_frames = kMinRiseFrames) {
  const std::vector<Reach> worth = LateCandidates(run, sign, min_frames);
  if (worth.empty()) return;
  Run trial = run;
  std::vector<Reach> changed;
  const std::vector<AccentCommand> before = trial.accents;
  if (!AddResidualAccents(trial, sign, min_frames, changed, &worth, kLateStart)) return;
  const long long n = static_cast<long long>(trial.lf0.size());
  // The added accents, by their places in the merged list (the fits keep the order).
  std::vector<char> added(trial.accents.size(), 0);
  for (std::size_t i = 0, j = 0; i < trial.accents.size(); ++i) {
    if (j < before.size() && trial.accents[i].T1 == before[j].T1 &&
        trial.accents[i].Aa == before[j].Aa) {
      ++j;
      continue;
    }
    added[i] = 1;
  }
  LocalRefit(trial, changed, run.negative_accents);
  if (trial.accents.size() != added.size()) return;
  const VoicedResidual residual(trial, trial.phrases, trial.accents);
  const int n_voiced = residual.Frames();
  if (n_voiced < kMinCriterionFrames) return;
  const double ln_n = std::log(static_cast<double>(n_voiced));
  std::vector<int> weak;
  std::vector<double> delta;
  for (std::size_t i = 0; i < trial.accents.size(); ++i) {
    if (!added[i]) continue;
    const Reach reach = AccentReach(trial.accents[i], n);
    delta.assign(static_cast<std::size_t>(reach.hi - reach.lo), 0.0);
    AddAccent(trial.accents[i], -1.0, reach.lo, delta, n);
    const double score = LogRatio(residual.Error(), n_voiced, residual.ErrorWith(reach.lo, delta)) -
                         (sign > 0 ? kAccentPenalty : kFallPenalty) * ln_n;
    Log(run.io, "late rise T1 %f T2 %f Aa %f: %f\n", trial.accents[i].T1, trial.accents[i].T2,
        trial.accents[i].Aa, score);
    if (score < 0.0 || sign * trial.accents[i].Aa <= (sign > 0 ? 0.0f : kMinFallAa)) {
      weak.push_back(static_cast<int>(i));
      changed.push_back(reach);
    }
  }
  if (weak.size() == static_cast<std::size_t>(std::count(added.begin(), added.end(), 1))) return;
  // The weak ones go without a refit: the amplitudes are solved again.
  DeleteAccents(trial.accents, weak);
  PolishFinal(trial);
  if (CommandCriterion(trial) < CommandCriterion(run)) run = std::move(trial);
}

// Contura: a fall between rises is often read as rises around it, the phrase command under
// them too weak. Each run of two or more rises whose gaps are long enough for a fall is
// tried the other way: the rises go, falls fill the gaps, and the phrase command the run
// lies in rises; the lift and the fall amplitudes are solved together on the residual over
// the run, then one local refit, and the criterion keeps the better reading.
// At most this many runs a contour are tried, those whose swap, solved on the residual as
// it stands, loses least on the criterion.
constexpr std::size_t kMaxSwapRuns = 3;
// A run is tried under a phrase command when it starts within this many time constants
// (1 / alpha) after the command, which must stay under kMaxSwapAp when lifted.
constexpr float kSwapPhraseSpan = 2.0f;
constexpr double kMaxSwapAp = 1.0;
// A swap that, solved on the residual as it stands, loses more than this (in ln N) on the
// criterion is not refit: the refit wins back much, as the lift reshapes the whole
// stretch, but not that much.
constexpr double kSwapScreen = 150.0;
// The first this many rises of a longer run are tried: a level lifted with rises is the
// first few after the command.
constexpr std::size_t kMaxSwapRises = 4;

// Accents [first, last], all rises, falls in the gaps between them; the rises go, the last
// one stays when keep_last is set.
struct RiseRun {
  std::size_t first = 0, last = 0;
  bool keep_last = false;
  std::size_t RemovedLast() const { return keep_last ? last - 1 : last; }
};

std::vector<RiseRun> RiseRuns(const std::vector<AccentCommand>& accents) {
  std::vector<RiseRun> runs;
  for (std::size_t i = 0; i < accents.size();) {
    if (!(accents[i].Aa > 0.0f)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < accents.size() && accents[j + 1].Aa > 0.0f &&
           accents[j + 1].T1 - accents[j].T2 >= static_cast<float>(kMinFallFrames))
      ++j;
    if (j > i) runs.push_back({i, std::min(j, i + kMaxSwapRises - 1)});
    i = j + 1;
  }
  return runs;
}

// The run swapped in trial: true when the lift is positive and every fall negative; the
// estimated change of the criterion (before the refit) goes to estimate.
bool SwapRun(const VoicedResidual& residual, Run& trial, const RiseRun& rr,
             std::vector<Reach>& changed, double& estimate, bool apply = true) {
  const long long n = static_cast<long long>(trial.lf0.size());
  std::vector<AccentCommand>& acc = trial.accents;
  // The phrase command the run lies in: the last one that starts before it.
  int p = -1;
  for (std::size_t k = 0; k < trial.phrases.size(); ++k)
    if (trial.phrases[k].T0 <= acc[rr.first].T1) p = static_cast<int>(k);
  if (p < 0) return false;
  // Lifting the command reshapes the contour where its response is strong only.
  const PhraseCommand& under = trial.phrases[static_cast<std::size_t>(p)];
  if (!(under.alpha > 0.0f) || acc[rr.first].T1 > under.T0 + kSwapPhraseSpan / under.alpha)
    return false;
  std::vector<AccentCommand> falls;
  for (std::size_t k = rr.first; k < rr.last; ++k) {
    AccentCommand f;
    f.T1 = acc[k].T2;
    f.T2 = acc[k + 1].T1;
    f.pol = -1;
    f.beta = kAddedAccentBeta;
    f.Aa = -1.0f;
    falls.push_back(f);
  }
  const int n_voiced = residual.Frames();
  if (n_voiced < kMinCriterionFrames) return false;
  PhraseCommand unit = trial.phrases[static_cast<std::size_t>(p)];
  unit.Ap = 1.0f;
  Reach preach;
  const std::vector<double> phr = PhraseResponse(unit, n, preach);
  Reach window{AccentReach(acc[rr.first], n).lo, AccentReach(acc[rr.last], n).hi};
  window.lo = std::max(window.lo, preach.lo);
  if (window.hi <= window.lo) return false;
  // The other accents that act within the window change their amplitudes with the swap;
  // the window takes in their reaches.
  std::vector<std::size_t> others;
  long long hi = window.hi;
  for (std::size_t k = 0; k < acc.size(); ++k) {
    if (k >= rr.first && k <= rr.RemovedLast()) continue;
    const Reach r = AccentReach(acc[k], n);
    if (r.lo < window.hi && r.hi > window.lo) {
      others.push_back(k);
      hi = std::max(hi, r.hi);
    }
  }
  window.hi = hi;
  const std::size_t w = static_cast<std::size_t>(window.hi - window.lo);
  // Columns: the phrase lift, the falls, the other accents' changes; removed: the rises'
  // response.
  const std::size_t m = 1 + falls.size() + others.size();
  std::vector<std::vector<double>> cols(m, std::vector<double>(w, 0.0));
  for (std::size_t o = 0; o < others.size(); ++o) {
    AccentCommand u = acc[others[o]];
    u.Aa = 1.0f;
    AddAccent(u, 1.0, window.lo, cols[1 + falls.size() + o], n);
  }
  for (long long k = window.lo; k < std::min(window.hi, preach.hi); ++k)
    cols[0][static_cast<std::size_t>(k - window.lo)] = phr[static_cast<std::size_t>(k - preach.lo)];
  for (std::size_t f = 0; f < falls.size(); ++f) {
    AccentCommand u = falls[f];
    u.Aa = 1.0f;
    AddAccent(u, 1.0, window.lo, cols[f + 1], n);
  }
  std::vector<double> rises(w, 0.0);
  for (std::size_t k = rr.first; k <= rr.RemovedLast(); ++k)
    AddAccent(acc[k], 1.0, window.lo, rises, n);
  // Normal equations for the residual with the rises taken off: r + rises.
  std::vector<double> mat(m * m), rhs(m);
  for (std::size_t a = 0; a < m; ++a) {
    double rv = 0.0, vv = 0.0;
    residual.Products(window.lo, cols[a], rv, vv);
    rhs[a] = rv + residual.Dot(window.lo, rises, cols[a]);
    mat[a * m + a] = vv;
    for (std::size_t b = 0; b < a; ++b)
      mat[a * m + b] = mat[b * m + a] = residual.Dot(window.lo, cols[a], cols[b]);
  }
  if (!SolveSymmetric(mat, rhs, m)) return false;
  if (!(rhs[0] > 0.0) || under.Ap + rhs[0] > kMaxSwapAp) return false;
  for (std::size_t f = 0; f < falls.size(); ++f)
    if (!(rhs[f + 1] < 0.0)) return false;
  std::vector<double> delta(w, 0.0);
  for (std::size_t j = 0; j < w; ++j) {
    delta[j] = -rises[j];
    for (std::size_t a = 0; a < m; ++a) delta[j] += rhs[a] * cols[a][j];
  }
  const double ln_n = std::log(static_cast<double>(n_voiced));
  const int removed = static_cast<int>(rr.RemovedLast() - rr.first + 1);
  estimate = LogRatio(residual.Error(), n_voiced, residual.ErrorWith(window.lo, delta)) +
             kAccentPenalty * ln_n * static_cast<double>(static_cast<int>(falls.size()) - removed);
  if (!apply) return true;
  Log(trial.io, "fall swap at %f-%f: phrase command %i up by %f, screened %f ln N\n",
      acc[rr.first].T1, acc[rr.last].T2, p, rhs[0], estimate / ln_n);
  for (std::size_t o = 0; o < others.size(); ++o)
    acc[others[o]].Aa += static_cast<float>(rhs[1 + falls.size() + o]);
  trial.phrases[static_cast<std::size_t>(p)].Ap += static_cast<float>(rhs[0]);
  changed.push_back(MovedReach(trial.phrases[static_cast<std::size_t>(p)], n));
  for (std::size_t k = rr.first; k <= rr.RemovedLast(); ++k)
    changed.push_back(AccentReach(acc[k], n));
  acc.erase(acc.begin() + static_cast<long>(rr.first),
            acc.begin() + static_cast<long>(rr.RemovedLast()) + 1);
  for (std::size_t f = 0; f < falls.size(); ++f) {
    falls[f].Aa = static_cast<float>(rhs[f + 1]);
    InsertAccent(acc, falls[f]);
  }
  return true;
}

void SwapRisesForFalls(Run& run) {
  const std::vector<RiseRun> runs = RiseRuns(run.accents);
  if (runs.empty()) return;
  // The swaps solved on the run as it stands, each run's rises up to every later one of
  // it, the last of them kept or not; the best of each run, and the best few runs, are refit.
  std::vector<std::pair<double, RiseRun>> ranked;
  {
    const VoicedResidual residual(run, run.phrases, run.accents);
    const double ln_n = std::log(static_cast<double>(std::max(residual.Frames(), 1)));
    for (const RiseRun& whole : runs) {
      std::optional<std::pair<double, RiseRun>> best;
      for (std::size_t last = whole.first + 1; last <= whole.last; ++last)
        for (const bool keep_last : {false, true}) {
          const RiseRun rr{whole.first, last, keep_last};
          std::vector<Reach> changed;
          double estimate = 0.0;
          if (SwapRun(residual, run, rr, changed, estimate, false) &&
              (!best || estimate < best->first))
            best = std::pair{estimate, rr};
        }
      if (best && best->first <= kSwapScreen * ln_n) ranked.push_back(*best);
    }
  }
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  if (ranked.size() > kMaxSwapRuns) ranked.resize(kMaxSwapRuns);
  // From the last run down, so that the places of the earlier ones hold.
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  for (const auto& [screened, rr] : ranked) {
    Run trial = run;
    std::vector<Reach> changed;
    double estimate = 0.0;
    if (!SwapRun(VoicedResidual(run, run.phrases, run.accents), trial, rr, changed, estimate))
      continue;
    LocalRefit(trial, changed, true);
    PolishFinal(trial);
    const double before = CommandCriterion(run), after = CommandCriterion(trial);
    Log(run.io, "fall swap: criterion %f -> %f\n", before, after);
    if (after < before) run = std::move(trial);
  }
}

// (k) An accent that ends well inside a pause holds in its tail what the stretch after the
// pause starts with, and the phrase command at the onset takes up the rest: its end goes
// back to the voicing, the commands near it and near the onset are refit, and a rise is
// added where the contour after the onset then stays above the model. The changes go in
// together when the criterion is then lower. True when commands changed.
constexpr long long kPauseEndFrames = 15;   // frames an end lies past the voicing
constexpr long long kOnsetRiseFrames = 60;  // frames after the onset the rise may start in

bool EndsBeforeOnsets(Run& run) {
  const long long n = static_cast<long long>(run.lf0.size());
  bool kept = false;
  for (const long long o : VoicingOnsets(run)) {
    long long v = o - 1;
    while (v >= 0 && !IsVoiced(run, v)) --v;
    if (v < 0) continue;
    const float voicing_end = static_cast<float>(v + 1);
    std::size_t i = run.accents.size();
    for (std::size_t k = 0; k < run.accents.size(); ++k) {
      const AccentCommand& a = run.accents[k];
      if (a.T1 < voicing_end && a.T2 > voicing_end + static_cast<float>(kPauseEndFrames) &&
          a.T2 <= static_cast<float>(o))
        i = k;
    }
    if (i == run.accents.size()) continue;
    Run trial = run;
    AccentCommand& a = trial.accents[i];
    std::vector<Reach> changed{AccentReach(a, n)};
    const float clipped = std::max(voicing_end, a.T1 + kMinClippedFrames);
    if (clipped >= a.T2) continue;
    const float from = a.T2;
    a.T2 = clipped;
    a.T2free = 0;
    a.T2max = clipped;
    std::vector<int> at_onset;
    for (std::size_t k = 0; k < trial.phrases.size(); ++k) {
      const PhraseCommand& p = trial.phrases[k];
      if (std::llabs(TruncFrame(p.T0 + kUsualOnsetLead / p.alpha) - o) > kOnsetReachFrames)
        continue;
      changed.push_back(MovedReach(p, n));
      at_onset.push_back(static_cast<int>(k));
    }
    const std::vector<Reach> after{{o, o + kOnsetRiseFrames}};
    // The other reading: the rise as the contour after the onset shows it without the
    // phrase command there, which then takes what the rise leaves.
    Run other = trial;
    std::vector<Reach> other_changed = changed;
    LocalRefit(trial, changed);
    if (AddResidualAccents(trial, +1, kMinRiseFrames, changed, &after, kLateStart))
      LocalRefit(trial, changed);
    PolishFinal(trial);
    double with = CommandCriterion(trial);
    if (!at_onset.empty()) {
      const std::vector<PhraseCommand> solved = other.phrases;
      for (const int k : at_onset) other.phrases[static_cast<std::size_t>(k)].Ap = 0.0f;
      const std::vector<AccentCommand> had = other.accents;
      if (AddResidualAccents(other, +1, kMinRiseFrames, other_changed, &after)) {
        // The added rise ends within kOnsetRiseFrames / 2 of the onset: further on the
        // phrase command there takes the level up.
        const float cap = static_cast<float>(o + kOnsetRiseFrames / 2);
        for (AccentCommand& r : other.accents) {
          const bool added = std::none_of(had.begin(), had.end(), [&](const AccentCommand& h) {
            return h.T1 == r.T1 && h.Aa == r.Aa;
          });
          if (added && r.T2 > cap && cap - r.T1 > kMinAddedFrames) r.T2 = cap;
        }
        for (const int k : at_onset)
          other.phrases[static_cast<std::size_t>(k)].Ap =
              0.5f * solved[static_cast<std::size_t>(k)].Ap;
        LocalRefit(other, other_changed);
        PolishFinal(other);
        const double other_with = CommandCriterion(other);
        Log(run.io, "rise at the onset %lli before the phrase command there: criterion %f\n", o,
            other_with);
        if (other_with < with) {
          trial = std::move(other);
          with = other_with;
        }
      }
    }
    const double before = CommandCriterion(run);
    Log(run.io, "accent end %f before the onset at %lli to %f: criterion %f, before %f\n", from, o,
        clipped, with, before);
    if (with < before) {
      run = std::move(trial);
      kept = true;
    }
  }
  return kept;
}

// (l) An onset after a pause without a phrase command: the rises that start next to it may
// stand in for the command that lifts the level there. The command goes in at the lead
// that fits best, in their place, with the accents the contour after the onset then
// shows; all of it is kept when the criterion is then lower. True when commands changed.
constexpr long long kBareRiseFrames = 25;  // frames from the onset the rises may start at

bool PhrasesAtBareOnsets(Run& run) {
  if (run.phrases.empty()) return false;
  const long long n = static_cast<long long>(run.lf0.size());
  const std::vector<long long> onsets = VoicingOnsets(run);
  bool kept = false;
  for (std::size_t j = 0; j < onsets.size(); ++j) {
    const long long o = onsets[j];
    const bool near =
        std::any_of(run.phrases.begin(), run.phrases.end(), [&](const PhraseCommand& p) {
          return std::llabs(TruncFrame(p.T0 + kUsualOnsetLead / p.alpha) - o) <= kOnsetReachFrames;
        });
    if (near) continue;
    Run trial = run;
    std::vector<Reach> changed;
    std::vector<int> rises;
    for (std::size_t k = 0; k < trial.accents.size(); ++k) {
      const AccentCommand& a = trial.accents[k];
      if (a.Aa > 0.0f && std::llabs(TruncFrame(a.T1) - o) <= kBareRiseFrames) {
        rises.push_back(static_cast<int>(k));
        changed.push_back(AccentReach(a, n));
      }
    }
    if (rises.empty()) continue;
    DeleteAccents(trial.accents, rises);
    const VoicedResidual residual(trial, trial.phrases, trial.accents);
    if (residual.Frames() < kMinCriterionFrames) continue;
    PhraseCommand q;
    double error = 0.0;
    if (!BestLead(residual, run.phrases.back(), o, n, q, error) || q.T0 <= run.phrases.front().T0)
      continue;
    q.onset = static_cast<float>(o);
    changed.push_back(MovedReach(q, n));
    AddInT0Order(trial.phrases, {q});
    LocalRefit(trial, changed);
    const long long end = j + 1 < onsets.size() ? onsets[j + 1] : n;
    const std::vector<Reach> after{{o, end}};
    bool added = AddResidualAccents(trial, +1, kMinRiseFrames, changed, &after, kLateStart);
    if (trial.negative_accents)
      added = AddResidualAccents(trial, -1, kMinFallFrames, changed, &after, kLateStart) || added;
    if (added) LocalRefit(trial, changed);
    PolishFinal(trial);
    const double before = CommandCriterion(run), with = CommandCriterion(trial);
    Log(run.io,
        "phrase command T0 %f Ap %f at the bare onset %lli for %i rises: criterion %f, before %f\n",
        q.T0, q.Ap, o, static_cast<int>(rises.size()), with, before);
    // The level read anew must earn more than one accent would.
    if (with < before - kAccentPenalty * std::log(static_cast<double>(n + 1))) {
      run = std::move(trial);
      kept = true;
    }
  }
  return kept;
}

}  // namespace

void RefinedPostFit(Run& run) {
  Log(run.io, "Refining the command set !\n");
  if (!run.negative_accents) {
    PostFitSteps(run);
    AddLateRises(run);
    RegridFirstOnsetPair(run, false);
    RegridFirstOnsetPair(run, true);
    RegridSpans(run);
    DropNegligible(run);
    return;
  }
  // With falls the first decomposition puts the base under the dips: a fall becomes a
  // lower base with rises around it. The other reading starts from a base fitted to
  // where the contour dwells, with rises above it and falls below; the criterion keeps
  // the better of the two.
  Run levelled = run;
  const bool dwelling = FitDwellingBase(levelled);
  // Both readings hold the first phrase command at the voicing; the refits below take it in.
  if (!run.phrases.empty()) HoldFirstPhraseAtVoicing(run);
  if (dwelling) OfferOnsetPhrases(run, levelled.phrases);
  PostFitSteps(run);
  if (!dwelling) return;
  levelled.accents.clear();
  const std::vector<AccentCommand> falls = ResidualAccents(levelled, -1, kMinFallFrames);
  levelled.accents = ResidualAccents(levelled, +1, kMinRiseFrames);
  for (const AccentCommand& a : falls) InsertAccent(levelled.accents, a);
  if (levelled.accents.empty()) return;
  Log(run.io, "base at the dwelling level: fmin %f, %i accents\n", std::exp(levelled.ln_fb),
      static_cast<int>(levelled.accents.size()));
  Refit(levelled);
  PostFitSteps(levelled, true);
  KeepFirstReadingAtOnsets(run, levelled);
  const double first = CommandCriterion(run), second = CommandCriterion(levelled);
  Log(run.io, "criterion %f, at the dwelling level %f\n", first, second);
  // The kept reading then takes the other's commands where a stretch fits them better.
  if (second < first + kFirstMargin * std::log(static_cast<double>(run.lf0.size() + 1))) {
    SpliceStretches(levelled, run);
    run = std::move(levelled);
  } else {
    SpliceStretches(run, levelled);
  }
  std::vector<Reach> changed;
  if (DropFaintOnsetAccents(run, changed)) {
    LocalRefit(run, changed, true);
    PolishFinal(run);
  }
  if (JudgeTailAccents(run, changed)) {
    LocalRefit(run, changed, true);
    PolishFinal(run);
  }
  EndsBeforeOnsets(run);
  PhrasesAtBareOnsets(run);
  SwapRisesForFalls(run);
  AddLateRises(run);
  AddLateRises(run, -1, kMinFallFrames);
  RegridFirstOnsetPair(run, false);
  RegridFirstOnsetPair(run, true);
  RegridSpans(run);
  DropNegligible(run);
}

}  // namespace extract
