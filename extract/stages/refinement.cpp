#include "extract/stages/refinement.h"

#include <algorithm>
#include <cmath>

#include "extract/model/incremental_trials.h"
#include "extract/model/model.h"
#include "extract/model/trial_evaluator.h"
#include "extract/stages/refined_mode.h"

namespace extract {
namespace {

// Initial trial steps: times in frames, amplitudes on the log scale.
constexpr float kTimeStep = 2.0f;
constexpr float kAmplitudeStep = 0.025f;
constexpr float kTimeConstantStep = 0.005f;
// A fit ends when this many passes in a row changed nothing.
constexpr int kMaxStalledPasses = 20;
// First phrase command of the refined mode: at least this far before the onset, in frames.
constexpr float kRefinedFirstPhraseLead = 5.0f;
// Phrase trials of the refined mode: a response past its peak ends below this (ln units).
constexpr float kRefinedPhraseTail = 1.0e-6f;

SearchState MakeState(int up, float step) {
  SearchState s;
  s.up = up;
  s.step = step;
  s.failed = 0;
  return s;
}

// Applies the keep-or-restore rule of a trial to value and its search state.
void Decide(float e0, float e1, float saved, float& value, SearchState& s) {
  if (e1 < e0) {
    s.failed = 0;
    return;
  }
  value = saved;
  s.up = s.up ? 0 : 1;
  if (s.failed == 1) {
    s.step *= 0.5f;
    s.failed = 0;
  } else {
    s.failed = 1;
  }
}

// The trial loop shared by the parameter searches. Cmd is the record, Evaluate the error
// of the list, Before a hook run before each command's trial, Limit the bounds applied
// after the change (with the direction of the step), After a hook after the decision.
template <class Cmd, class Evaluate, class Before, class Limit, class After>
SearchErrors RunTrials(std::span<Cmd> list, std::span<const char> frozen, float Cmd::*param,
                       SearchState Cmd::*state, Evaluate evaluate, Before before_trial, Limit limit,
                       After after_trial) {
  if (frozen.size() != list.size()) frozen = {};
  // The argument of evaluate names the only command changed since its previous call:
  // the one of the trial, or the one before it (restored or clamped); -1 for any.
  SearchErrors errors;
  errors.before = evaluate(-1);
  const int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    if (!frozen.empty() && frozen[static_cast<std::size_t>(i)]) {
      evaluate(i - 1);  // the evaluator follows the previous command's restore
      continue;
    }
    before_trial(i);
    Cmd& cmd = list[i];
    SearchState& s = cmd.*state;
    const float e0 = evaluate(i - 1);
    const float saved = cmd.*param;
    const bool up = s.up != 0;
    cmd.*param = up ? saved + s.step : saved - s.step;
    limit(i, up);
    const float e1 = evaluate(i);
    Decide(e0, e1, saved, cmd.*param, s);
    after_trial(i);
  }
  errors.after = evaluate(count - 1);
  return errors;
}

void NoHook(int) {}

}  // namespace

void InitPhraseSearch(std::span<PhraseCommand> phrases) {
  for (PhraseCommand& p : phrases) {
    p.sT0 = MakeState(1, kTimeStep);
    p.sAp = MakeState(1, kAmplitudeStep);
    p.sAlpha = MakeState(1, kTimeConstantStep);
  }
}

void InitAccentSearch(std::span<AccentCommand> accents) {
  for (AccentCommand& a : accents) {
    a.sT1 = MakeState(1, kTimeStep);
    a.sT2 = MakeState(1, kTimeStep);
    a.sAa = MakeState(0, kAmplitudeStep);
    a.sBeta = MakeState(1, kTimeConstantStep);
  }
}

SearchState InitialFbSearch() {
  SearchState s;
  s.up = 0;
  s.step = 0.0001f;
  s.failed = 0;
  return s;
}

void SearchFb(float& before, float& after, std::span<const float> target,
              std::span<const float> phr_comp, std::span<const float> acc_comp, float& ln_fb,
              SearchState& fb_search, int n_frames, int n_f0_start, int n_f0_stop,
              std::span<const float> weight, std::FILE* out) {
  const std::size_t n =
      std::min({static_cast<std::size_t>(std::max(n_frames, 0)), phr_comp.size(), acc_comp.size()});
  const float saved = ln_fb;
  const float trial = fb_search.up ? ln_fb + fb_search.step : ln_fb - fb_search.step;
  // WeightedError of the model phr_comp + acc_comp + fb for both base values, in one walk
  // over the frames: each sum adds its terms in frame order.
  float e0 = 0.0f, e1 = 0.0f;
  if (n_f0_stop - n_f0_start > 0) {
    const long long size =
        std::min({static_cast<long long>(target.size()), static_cast<long long>(n),
                  static_cast<long long>(weight.size())});
    const long long begin = std::max<long long>(n_f0_start, 0);
    const long long end = std::min<long long>(static_cast<long long>(n_f0_stop) + 1, size);
    float sum0 = 0.0f, sum1 = 0.0f;
    for (long long k = begin; k < end; ++k) {
      const float components = phr_comp[k] + acc_comp[k];
      sum0 += std::fabs(target[k] - (components + saved)) * weight[k];
      sum1 += std::fabs(target[k] - (components + trial)) * weight[k];
    }
    e0 = sum0 / static_cast<float>(n_f0_stop - n_f0_start);
    e1 = sum1 / static_cast<float>(n_f0_stop - n_f0_start);
  }
  before = e0;
  ln_fb = trial;
  if (e1 >= e0) {
    ln_fb = saved;
    fb_search.up = fb_search.up ? 0 : 1;
    if (fb_search.failed == 1) {
      fb_search.step /= 2.0f;
      fb_search.failed = 0;
      std::fprintf(out, "fmin bounced, step reduced to %f\n", fb_search.step);
    } else {
      fb_search.failed = 1;
    }
    after = e0;
  } else {
    fb_search.failed = 0;
    after = e1;
  }
}

SearchErrors SearchAa(std::span<AccentCommand> accents, const SearchContext& ctx) {
  TrialEvaluator eval(ctx);
  const auto evaluate = [&](int changed) { return eval.Accents(accents, changed); };
  const bool stops = ctx.variant.stop_at_negative_amplitudes && !ctx.negative_accents;
  const auto stop_at_negative = [&](int i) {
    // Only commands read from a PAC file can be negative; the run stops to show them.
    if (!stops || accents[i].Aa >= 0.0f || ctx.io == nullptr) return;
    std::fprintf(ctx.io->out, "%i %f %i\n", i, accents[i].Aa, accents[i].pol);
    WaitForKey(*ctx.io);
  };
  const auto limit = [&](int i, bool up) {
    AccentCommand& a = accents[i];
    if (up && a.pol == -1 && a.Aa > 0.0f) a.Aa = 0.0f;
    if (!up && a.pol == 1 && a.Aa < 0.0f) a.Aa = 0.0f;
  };
  const SearchErrors errors =
      RunTrials(accents, ctx.frozen_accents, &AccentCommand::Aa, &AccentCommand::sAa, evaluate,
                stop_at_negative, limit, NoHook);
  eval.AccentComponentOf(accents, ctx.acc_comp);
  return errors;
}

SearchErrors SearchT1(std::span<AccentCommand> accents, const SearchContext& ctx) {
  TrialEvaluator eval(ctx);
  const auto evaluate = [&](int changed) { return eval.Accents(accents, changed); };
  const auto limit = [&](int i, bool up) {
    AccentCommand& a = accents[i];
    if (up) {
      a.T1 = std::min(a.T1, a.T2);
    } else {
      if (a.T1free == 0) a.T1 = std::max(a.T1, a.T1min);
      if (i > 0) a.T1 = std::max(a.T1, accents[i - 1].T2);
    }
  };
  const SearchErrors errors = RunTrials(accents, ctx.frozen_accents, &AccentCommand::T1,
                                        &AccentCommand::sT1, evaluate, NoHook, limit, NoHook);
  eval.AccentComponentOf(accents, ctx.acc_comp);
  return errors;
}

SearchErrors SearchT2(std::span<AccentCommand> accents, const SearchContext& ctx) {
  TrialEvaluator eval(ctx);
  const auto evaluate = [&](int changed) { return eval.Accents(accents, changed); };
  const int last = static_cast<int>(accents.size()) - 1;
  const auto limit = [&](int i, bool up) {
    AccentCommand& a = accents[i];
    if (up) {
      if (a.T2free == 0) a.T2 = std::min(a.T2, a.T2max);
      if (i != last) a.T2 = std::min(a.T2, accents[i + 1].T1);
    } else {
      a.T2 = std::max(a.T2, a.T1);
    }
  };
  const SearchErrors errors = RunTrials(accents, ctx.frozen_accents, &AccentCommand::T2,
                                        &AccentCommand::sT2, evaluate, NoHook, limit, NoHook);
  eval.AccentComponentOf(accents, ctx.acc_comp);
  return errors;
}

SearchErrors SearchAp(std::span<PhraseCommand> phrases, const SearchContext& ctx) {
  TrialEvaluator eval(ctx);
  const auto evaluate = [&](int changed) { return eval.Phrases(phrases, changed); };
  const auto no_limit = [](int, bool) {};
  // A negative amplitude is cut to 0 after the decision, without a new evaluation.
  const auto clamp = [&](int i) { phrases[i].Ap = std::max(phrases[i].Ap, 0.0f); };
  const SearchErrors errors = RunTrials(phrases, ctx.frozen_phrases, &PhraseCommand::Ap,
                                        &PhraseCommand::sAp, evaluate, NoHook, no_limit, clamp);
  eval.PhraseComponentOf(phrases, ctx.phr_comp);
  return errors;
}

SearchErrors SearchT0(std::span<PhraseCommand> phrases, const SearchContext& ctx) {
  TrialEvaluator eval(ctx);
  const auto evaluate = [&](int changed) { return eval.Phrases(phrases, changed); };
  const float onset = static_cast<float>(ctx.n_f0_start);
  const bool limit_rise = ctx.variant.limit_pause_phrase_rise;
  const float first_lead = ctx.variant.first_phrase_lead;
  const auto limit = [&](int i, bool up) {
    PhraseCommand& p = phrases[i];
    // A command placed next to a pause stays between 1 / alpha and 0.5 / alpha before
    // the pause end.
    if (p.onset > 0.0f && ctx.refined) {
      p.T0 = std::max(std::min(p.T0, p.onset - kMinOnsetLead / p.alpha),
                      p.onset - kMaxOnsetLead / p.alpha);
    } else if (p.pauseEnd > 0.0f) {
      if (up && limit_rise) p.T0 = std::min(p.T0, p.pauseEnd - 0.5f / p.alpha);
      if (!up) p.T0 = std::max(p.T0, p.pauseEnd - 1.0f / p.alpha);
    }
    if (i != 0) return;
    if (ctx.refined) {
      p.T0 = std::max(std::min(p.T0, onset - kRefinedFirstPhraseLead), onset - 1.0f / p.alpha);
      return;
    }
    // The first command stays before the onset, at the rise time of its response.
    p.T0 = std::min(p.T0, onset);
    if (first_lead > 0.0f) {
      p.T0 = onset - first_lead;  // the earlier build
    } else {
      const float before_onset = onset > p.T0 ? 1.0f : 0.0f;
      if (before_onset - 1.0f / p.alpha != 0.0f) p.T0 = onset - 1.0f / p.alpha;
    }
  };
  const SearchErrors errors = RunTrials(phrases, ctx.frozen_phrases, &PhraseCommand::T0,
                                        &PhraseCommand::sT0, evaluate, NoHook, limit, NoHook);
  eval.PhraseComponentOf(phrases, ctx.phr_comp);
  return errors;
}

namespace {

enum class Search { kAa, kFb, kT1, kT2, kAp, kT0 };

struct SearchStep {
  Search search;
  const char* nach;  // log line with the search's after value
};

// How one fit runs and what it prints.
struct FitPlan {
  const SearchStep* steps;
  int n_steps;
  float first_cur;  // cur before the first pass, so that it runs
  float threshold;
  const char* pass_log;  // prev, exp(prev)
  const char* pass_out;  // prev, and (exp(prev) - 1) * 100 when percent is set
  bool percent;
  const char* deadlock;
};

void RunPassLoop(Run& run, const FitPlan& plan, const SearchContext& ctx,
                 const SearchContext& fb_ctx) {
  const RunIo& io = run.io;
  float prev = 0.0f;
  float cur = plan.first_cur;
  int stalled = 0;
  for (;;) {
    const float d = cur - prev;
    if (!(d > plan.threshold || d == 0.0f)) break;
    if (d == 0.0f) {
      if (++stalled > kMaxStalledPasses) {
        std::fputs(plan.deadlock, io.out);
        std::fflush(io.out);
        WaitForKey(io);
        break;
      }
    } else {
      stalled = 0;
    }
    SearchContext pass_ctx = ctx;
    pass_ctx.ln_fb = run.ln_fb;
    if (pass_ctx.cache != nullptr) pass_ctx.pass = ++pass_ctx.cache->passes;
    for (int s = 0; s < plan.n_steps; ++s) {
      SearchErrors e;
      switch (plan.steps[s].search) {
        case Search::kAa:
          e = SearchAa(run.accents, pass_ctx);
          break;
        case Search::kT1:
          e = SearchT1(run.accents, pass_ctx);
          break;
        case Search::kT2:
          e = SearchT2(run.accents, pass_ctx);
          break;
        case Search::kAp:
          e = SearchAp(run.phrases, pass_ctx);
          break;
        case Search::kT0:
          e = SearchT0(run.phrases, pass_ctx);
          break;
        case Search::kFb:
          SearchFb(e.before, e.after, fb_ctx.target, fb_ctx.phr_comp, fb_ctx.acc_comp, run.ln_fb,
                   run.fb_search, run.n_frames, run.n_f0_start, run.n_f0_stop, fb_ctx.weight,
                   io.out);
          pass_ctx.ln_fb = run.ln_fb;
          break;
      }
      Log(io, plan.steps[s].nach, e.after);
      if (s == 0) cur = e.before;
      if (s == plan.n_steps - 1) prev = e.after;
    }
    const float exp_prev = std::exp(prev);
    Log(io, plan.pass_log, prev, exp_prev);
    if (plan.percent)
      std::fprintf(io.out, plan.pass_out, prev, (exp_prev - 1.0f) * 100.0f);
    else
      std::fprintf(io.out, plan.pass_out, prev);
  }
}

SearchContext ContextOf(Run& run, std::span<const float> target, int mode) {
  SearchContext ctx;
  ctx.target = target;
  ctx.weight = run.weight;
  ctx.phr_comp = run.phr_comp;
  ctx.acc_comp = run.acc_comp;
  ctx.ln_fb = run.ln_fb;
  ctx.n_f0_start = run.n_f0_start;
  ctx.n_f0_stop = run.n_f0_stop;
  ctx.mode = mode;
  ctx.io = &run.io;
  ctx.evaluation = run.evaluation;
  ctx.refined = run.refined != 0;
  ctx.negative_accents = run.negative_accents != 0;
  ctx.variant = run.variant;
  ctx.cache = &run.trial_cache;
  ctx.frozen_accents = run.frozen_accents;
  ctx.frozen_phrases = run.frozen_phrases;
  // The refined mode's phrase trials end where the change of a response falls far below the
  // tracker's noise (about 0.01).
  if (run.refined) ctx.phrase_tail = kRefinedPhraseTail;
  return ctx;
}

void SetUnitWeights(Run& run) { std::fill(run.weight.begin(), run.weight.end(), 1.0f); }

// The fit to the extracted contour trusts loud, clearly voiced frames most.
void SetVoicingWeights(Run& run) {
  const std::size_t n = std::min(run.weight.size(), run.f0_rec.size());
  for (std::size_t k = 0; k < n; ++k) {
    const F0Rec& r = run.f0_rec[k];
    run.weight[k] = r.voicing != 0.0f ? r.intensity * r.strength : 0.0f;
  }
}

void RecomputeComponents(Run& run) {
  CachedPhraseComponent(run.trial_cache, run.phrases, run.phr_comp);
  CachedAccentComponent(run.trial_cache, run.accents, run.acc_comp);
}

// The joint fits search the base frequency only in auto mode.
int JointSteps(const Run& run, const SearchStep (&all)[6], SearchStep (&steps)[6]) {
  int n = 0;
  for (const SearchStep& s : all) {
    if (s.search == Search::kFb && run.fixed_fb) continue;
    steps[n++] = s;
  }
  return n;
}

const char kSeparateDeadlock[] = "Deadlock! Press any key to continue at next stage!\n";

}  // namespace

void SeparateAccentFit(Run& run) {
  static constexpr SearchStep kSteps[] = {{Search::kAa, "nach Aa:   delta %f\n"},
                                          {Search::kT1, "nach T1:   delta %f\n"},
                                          {Search::kT2, "nach T2:   delta %f\n"}};
  InitAccentSearch(run.accents);
  Log(run.io, "Optimizing accents, threshold : %f !\n", run.error);
  std::fprintf(run.io.out, "Optimizing accents, threshold : %f !\n", run.error);
  SetUnitWeights(run);
  const FitPlan plan{kSteps,
                     3,
                     1.0f,
                     run.error,
                     "*****total_delta %f = %f\n",
                     "*****total_delta %f (log f0) = %f%% (lin f0)\n",
                     true,
                     kSeparateDeadlock};
  const SearchContext ctx = ContextOf(run, run.hfc, 0);
  RunPassLoop(run, plan, ctx, ctx);
  if (run.variant.earlier_messages) {
    for (int i = 0; i < static_cast<int>(run.accents.size()); ++i) {
      const AccentCommand& a = run.accents[i];
      Log(run.io, "Acc %i Aa %f T1 %f T2 %f %i %i pol %i\n", i, a.Aa, a.T1, a.T2, a.T1free,
          a.T2free, a.pol);
    }
  }
}

void SeparatePhraseFit(Run& run) {
  static constexpr SearchStep kSteps[] = {{Search::kAp, "nach Ap:    delta %f\n"},
                                          {Search::kT0, "nach T0:    delta %f\n"}};
  SetUnitWeights(run);
  CachedPhraseComponent(run.trial_cache, run.phrases, run.phr_comp);
  Log(run.io, "delta f %f\n",
      WeightedError(run.n_f0_start, run.n_f0_stop, run.lfc, run.phr_comp, run.weight));
  InitPhraseSearch(run.phrases);
  Log(run.io, "Optimizing phrases, threshold: %f !\n", run.error);
  std::fprintf(run.io.out, "Optimizing phrases, threshold: %f !\n", run.error);
  const FitPlan plan{kSteps,
                     2,
                     1.0f,
                     run.error,
                     "******total_delta %f = %f Hz\n",
                     "*****total_delta %f (log f0) = %f%% (lin f0)\n",
                     true,
                     kSeparateDeadlock};
  const SearchContext ctx = ContextOf(run, run.lfc, 0);
  RunPassLoop(run, plan, ctx, ctx);
}

void SplineFit(Run& run) {
  static constexpr SearchStep kAll[] = {
      {Search::kAa, "nach Aa:    delta %f\n"}, {Search::kFb, "nach fmin:  delta %f\n"},
      {Search::kT1, "nach T1:    delta %f\n"}, {Search::kT2, "nach T2:    delta %f\n"},
      {Search::kAp, "nach Ap:    delta %f\n"}, {Search::kT0, "nach T0:    delta %f\n"}};
  InitPhraseSearch(run.phrases);
  InitAccentSearch(run.accents);
  RecomputeComponents(run);
  run.fb_search = InitialFbSearch();
  SetUnitWeights(run);
  Log(run.io, "Fitting to spline contour !\n");
  std::fprintf(run.io.out, "Fitting to spline contour !\n");
  SearchStep steps[6];
  const int n = JointSteps(run, kAll, steps);
  const FitPlan plan{steps,
                     n,
                     1.0f,
                     run.error,
                     "******total_delta %f = %f Hz\n",
                     "*****total_delta %f (log f0) = %f %% (lin f0)\n",
                     true,
                     kSeparateDeadlock};
  const SearchContext ctx = ContextOf(run, run.lf0_spline, 1);
  RunPassLoop(run, plan, ctx, ctx);
}

namespace {

void FitToExtracted(Run& run) {
  static constexpr SearchStep kAll[] = {
      {Search::kAa, "nach Aa:     delta %f\n"}, {Search::kFb, "nach fmin:  delta %f\n"},
      {Search::kT1, "nach T1:     delta %f\n"}, {Search::kT2, "nach T2:     delta %f\n"},
      {Search::kAp, "nach Ap:     delta %f\n"}, {Search::kT0, "nach T0:     delta %f\n"}};
  RecomputeComponents(run);
  InitPhraseSearch(run.phrases);
  InitAccentSearch(run.accents);
  SetVoicingWeights(run);
  run.fb_search = InitialFbSearch();
  Log(run.io, "Fitting to extracted contour !\n");
  std::fprintf(run.io.out, "Fitting to extracted contour !\n");
  SearchStep steps[6];
  const int n = JointSteps(run, kAll, steps);
  const FitPlan plan{steps,
                     n,
                     100.0f,
                     run.error * 1000.0f,
                     "*******total_delta %f = %f\n",
                     "*******total_delta %f (weighted log f0)\n",
                     false,
                     "Deadlock! Press any key to terminate program!\n"};
  const SearchContext ctx = ContextOf(run, run.lf0, 1);
  const SearchContext fb_ctx = ContextOf(run, run.lf0_spline, 1);
  RunPassLoop(run, plan, ctx, fb_ctx);
}

// The end (exclusive frame) of p's response in the refined mode's fits: where the response
// of a unit amplitude past its peak falls below kRefinedPhraseTail. It falls there, so the
// first frame below is found by bisection; T0e as it is without a positive, finite alpha.
float CutPhraseEnd(const PhraseCommand& p) {
  if (!(p.alpha > 0.0f) || !std::isfinite(p.alpha) || !std::isfinite(p.T0)) return p.T0e;
  const auto below = [&](long long d) {
    const float df = static_cast<float>(d);
    return !(PhraseValue(1.0f, df * p.alpha * p.alpha, std::exp(-df * p.alpha)) >=
             kRefinedPhraseTail);
  };
  const long long peak = static_cast<long long>(std::ceil(1.0f / p.alpha));
  long long lo = peak, hi = std::max(peak, 1LL);
  while (!below(hi)) {
    lo = hi;
    hi *= 2;
    if (hi > (1LL << 40)) return p.T0e;
  }
  while (lo < hi) {
    const long long mid = lo + (hi - lo) / 2;
    if (below(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return std::min(p.T0e, static_cast<float>(TruncFrame(p.T0) + lo));
}

}  // namespace

void ExtractedFit(Run& run) {
  if (!run.refined) {
    FitToExtracted(run);
    return;
  }
  // The refined mode fits the phrase responses cut where they fall far below the tracker's
  // noise: a search then sums a changed command again on about 9 s of frames (alpha 2/s),
  // not on the 52 s its float decay reaches. The whole responses come back after the fit.
  std::vector<float> ends(run.phrases.size());
  for (std::size_t i = 0; i < run.phrases.size(); ++i) {
    ends[i] = run.phrases[i].T0e;
    run.phrases[i].T0e = CutPhraseEnd(run.phrases[i]);
  }
  std::swap(run.trial_cache.phrases, run.trial_cache.cut_phrases);
  FitToExtracted(run);
  std::swap(run.trial_cache.phrases, run.trial_cache.cut_phrases);
  for (std::size_t i = 0; i < run.phrases.size() && i < ends.size(); ++i)
    run.phrases[i].T0e = ends[i];
  CachedPhraseComponent(run.trial_cache, run.phrases, run.phr_comp);
}

}  // namespace extract
