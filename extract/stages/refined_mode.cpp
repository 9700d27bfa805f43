#include "extract/stages/refined_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "extract/contour_input.h"
#include "extract/model/model.h"
#include "extract/stages/phrase_init.h"
#include "extract/stages/pruning.h"
#include "extract/stages/refinement.h"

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
// one accent (3), keeping a phrase command costs 4, an accent 6.
constexpr double kSplitPenalty = 3.0;
constexpr double kPhrasePenalty = 4.0;
constexpr double kAccentPenalty = 6.0;
constexpr int kMinCriterionFrames = 10;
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
constexpr float kAddedBeta = 0.2f;  // per frame (20/s)
constexpr float kMinAddedFrames = 5.0f;

bool IsRealLogValue(float v) { return v > 0.0f && v != kUnvoicedMarker; }

bool IsVoiced(const Run& run, int k) {
  return static_cast<std::size_t>(k) < run.f0_rec.size() && run.f0_rec[k].voicing != 0.0f &&
         static_cast<std::size_t>(k) < run.lf0.size() && IsRealLogValue(run.lf0[k]);
}

// The extracted fit once more, from fresh search states.
void Refit(Run& run) { ExtractedFit(run); }

struct Criterion {
  double error = 0.0;
  int n = 0;
};

Criterion CurrentCriterion(const Run& run) {
  Criterion c;
  c.error = VoicedError(run, run.phrases, run.accents, c.n);
  return c;
}

// N ln(Ew / E): how much worse (positive) the fit gets with the error Ew.
double LogRatio(const Criterion& c, double changed_error) {
  const double floor = 1e-12;
  return c.n * std::log(std::max(changed_error, floor) / std::max(c.error, floor));
}

// (a)
bool PrunePhrases(Run& run) {
  bool deleted = false;
  for (std::size_t i = 1; i < run.phrases.size();) {
    if (run.phrases[i].Ap < kMinPhraseAp) {
      Log(run.io, "deleting phrase command %i, Ap %f\n", static_cast<int>(i), run.phrases[i].Ap);
      run.phrases.erase(run.phrases.begin() + static_cast<long>(i));
      deleted = true;
    } else {
      ++i;
    }
  }
  return deleted;
}

// (b)
bool SplitAccents(Run& run) {
  Criterion c = CurrentCriterion(run);
  if (c.n < kMinCriterionFrames) return false;
  const double penalty = kSplitPenalty * std::log(static_cast<double>(c.n));
  bool split = false;
  for (std::size_t i = 0; i < run.accents.size();) {
    const AccentCommand a = run.accents[i];
    if (a.T2 - a.T1 < kMinSplitFrames) {
      ++i;
      continue;
    }
    double best_score = 0.0, best_error = 0.0;
    float best_s = 0.0f;
    bool found = false;
    std::vector<AccentCommand> trial = run.accents;
    trial.insert(trial.begin() + static_cast<long>(i) + 1, a);
    for (float s = a.T1 + kSplitHeadFrames; s <= a.T2 - kSplitTailFrames; s += 1.0f) {
      trial[i].T2 = s;
      trial[i + 1].T1 = s + kSplitGapFrames;
      int n = 0;
      const double e = VoicedError(run, run.phrases, trial, n);
      const double score = LogRatio(c, e) + penalty;
      if (score < 0.0 && (!found || score < best_score)) {
        found = true;
        best_score = score;
        best_error = e;
        best_s = s;
      }
    }
    if (!found) {
      ++i;
      continue;
    }
    AccentCommand first = a, second = a;
    first.T2 = best_s;
    first.T2free = 1;
    second.T1 = best_s + kSplitGapFrames;
    second.T1free = 1;
    run.accents[i] = first;
    run.accents.insert(run.accents.begin() + static_cast<long>(i) + 1, second);
    Log(run.io, "splitting accent %i at %f\n", static_cast<int>(i), best_s);
    c.error = best_error;
    split = true;
    i += 2;
  }
  return split;
}

// (c) and the falls of Contura.
bool AddResidualAccents(Run& run, int sign, int min_frames) {
  bool added = false;
  for (const AccentCommand& a : ResidualAccents(run, sign, min_frames)) {
    if (InsertAccent(run.accents, a)) {
      Log(run.io, "adding accent T1 %f T2 %f Aa %f\n", a.T1, a.T2, a.Aa);
      added = true;
    }
  }
  return added;
}

// (d): one round; true when a command was removed.
bool PruneByCriterion(Run& run) {
  const Criterion c = CurrentCriterion(run);
  if (c.n < kMinCriterionFrames) return false;
  const double ln_n = std::log(static_cast<double>(c.n));
  double best = 0.0;
  int best_phrase = -1, best_accent = -1;
  for (std::size_t i = 1; i < run.phrases.size(); ++i) {
    std::vector<PhraseCommand> without = run.phrases;
    without.erase(without.begin() + static_cast<long>(i));
    int n = 0;
    const double score =
        LogRatio(c, VoicedError(run, without, run.accents, n)) - kPhrasePenalty * ln_n;
    if (score < best) {
      best = score;
      best_phrase = static_cast<int>(i);
    }
  }
  std::vector<AccentCommand> silenced = run.accents;
  for (std::size_t i = 0; i < run.accents.size(); ++i) {
    silenced[i].Aa = 0.0f;
    int n = 0;
    const double score =
        LogRatio(c, VoicedError(run, run.phrases, silenced, n)) - kAccentPenalty * ln_n;
    silenced[i].Aa = run.accents[i].Aa;
    if (score < best) {
      best = score;
      best_phrase = -1;
      best_accent = static_cast<int>(i);
    }
  }
  if (best_phrase >= 0) {
    Log(run.io, "criterion: deleting phrase command %i (%f)\n", best_phrase, best);
    run.phrases.erase(run.phrases.begin() + best_phrase);
    return true;
  }
  if (best_accent >= 0) {
    Log(run.io, "criterion: deleting command %i (%f)\n", best_accent, best);
    DeleteAccent(run.accents, best_accent);
    return true;
  }
  return false;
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
  PhraseComponent(phrases, phr);
  AccentComponent(accents, acc);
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

std::vector<AccentCommand> ResidualAccents(const Run& run, int sign, int min_frames) {
  const int n_frames = static_cast<int>(run.lf0_spline.size());
  std::vector<float> phr(n_frames), acc(n_frames);
  PhraseComponent(run.phrases, phr);
  AccentComponent(run.accents, acc);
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
    if (in_pause[k] || r(k) <= kResidualStart) {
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
      a.beta = kAddedBeta;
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

void RefinedPostFit(Run& run) {
  Log(run.io, "Refining the command set !\n");
  if (PrunePhrases(run)) Refit(run);
  if (SplitAccents(run)) Refit(run);
  if (AddResidualAccents(run, +1, kMinRiseFrames)) Refit(run);
  if (run.negative_accents && AddResidualAccents(run, -1, kMinFallFrames)) Refit(run);
  for (int round = 0; round < kMaxPruneRounds && PruneByCriterion(run); ++round) Refit(run);
  PruneFinal(run);
  PrunePhrases(run);
  Refit(run);
}

}  // namespace extract
