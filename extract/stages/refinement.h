// Analysis-by-synthesis refinement of the commands.
//
// A coordinate search: each command parameter in turn moves by one trial step, the model
// is recomputed, and the step is kept only if the weighted error against the target drops.
// A rejected step reverses the direction; two rejections in a row halve the step. Passes
// of such searches repeat until the improvement of a pass falls to the fit's threshold.
// Four fits use this machinery: accents to hfc and phrases to lfc (each alone), then
// both jointly to the spline contour and to the extracted contour. alpha and beta are
// never searched.
#pragma once

#include <cstdio>
#include <span>

#include "extract/model/run_state.h"
#include "extract/model/search_context.h"
#include "extract/model/trial_evaluator.h"

namespace extract {

// Initial search state: T0 step 2 frames, Ap step 0.025, first trials upwards.
void InitPhraseSearch(std::span<PhraseCommand> phrases);
// Initial search state: T1, T2 step 2 frames upwards; Aa step 0.025, first trial downwards.
void InitAccentSearch(std::span<AccentCommand> accents);

// Error of the list as it stands on entry and after every command has had its trial.
struct SearchErrors {
  float before = 0.0f;
  float after = 0.0f;
};

// One trial step on one parameter for every command of the list, in list order. On
// return the component of the searched kind in ctx holds the pure component of the list.
SearchErrors SearchAa(std::span<AccentCommand> accents, const SearchContext& ctx);
SearchErrors SearchT1(std::span<AccentCommand> accents, const SearchContext& ctx);
SearchErrors SearchT2(std::span<AccentCommand> accents, const SearchContext& ctx);
SearchErrors SearchAp(std::span<PhraseCommand> phrases, const SearchContext& ctx);
SearchErrors SearchT0(std::span<PhraseCommand> phrases, const SearchContext& ctx);

// One trial step on the base frequency ln Fb against the full model ln_fb + phr_comp +
// acc_comp over n_f0_start..n_f0_stop (WeightedError with weight). before is the error as
// ln_fb stands; ln_fb then moves by one step of fb_search and is kept only if the error
// drops; otherwise it is restored, the direction reverses and after two rejections in a
// row the step halves ("fmin bounced, step reduced to %f\n" on out). after is the error
// with the final ln_fb. The arrays hold n_frames values each.
void SearchFb(float& before, float& after, std::span<const float> target,
              std::span<const float> phr_comp, std::span<const float> acc_comp, float& ln_fb,
              SearchState& fb_search, int n_frames, int n_f0_start, int n_f0_stop,
              std::span<const float> weight, std::FILE* out);

// Search state of ln Fb at the start of a run and of each joint fit: first trial downwards.
SearchState InitialFbSearch();

// The four fits, each with its own preparation and its log and console lines. Each runs
// its pass loop until the improvement of a pass is at or below its threshold, the error
// rises, or more than 20 passes in a row change nothing (deadlock message, key wait).
// - SeparateAccentFit: accents alone against hfc.
// - SeparatePhraseFit: phrases alone against lfc (logs the starting "delta f").
// - SplineFit: both lists and, in auto mode, ln_fb against lf0_spline.
// - ExtractedFit: the same against lf0, weighted by intensity x voicing strength on
//   voiced frames (ln_fb against lf0_spline). The refined mode's searches take each phrase
//   response as ending where a unit one falls below 1e-6 past its peak; T0e and the whole
//   phrase component come back after the fit.
// All leave the pure components of the final lists in run.phr_comp and run.acc_comp.
void SeparateAccentFit(Run& run);
void SeparatePhraseFit(Run& run);
void SplineFit(Run& run);
void ExtractedFit(Run& run);

}  // namespace extract
