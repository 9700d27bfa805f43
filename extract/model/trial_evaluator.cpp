/*
 * Scores a trial command list by one of two paths, fixed at construction. If incremental_ exists,
 * it takes every call; otherwise the component is rebuilt in work_, completed to the full model in
 * mode 1 and compared with the target, ignoring changed.
 */
#include "extract/model/trial_evaluator.h"

#include <algorithm>

#include "extract/model/incremental_trials.h"
#include "extract/model/model.h"

namespace extract {

// ctx is kept by reference, so it must outlive the evaluator.
TrialEvaluator::TrialEvaluator(const SearchContext& ctx) : ctx_(ctx) {
  if (ctx.evaluation == TrialEvaluation::kIncremental)
    incremental_ = std::make_unique<IncrementalTrials>(ctx);
  else
    work_.resize(std::min(ctx.phr_comp.size(), ctx.acc_comp.size()));
}

// Defaulted here because deleting incremental_ needs the complete IncrementalTrials type.
TrialEvaluator::~TrialEvaluator() = default;

float TrialEvaluator::Accents(std::span<const AccentCommand> accents, int changed) {
  if (incremental_) return incremental_->Accents(accents, changed);
  AccentComponent(accents, work_);
  if (ctx_.mode == 1) AddComponents(work_, ctx_.phr_comp, ctx_.ln_fb, 1);
  return WeightedError(ctx_.n_f0_start, ctx_.n_f0_stop, ctx_.target, work_, ctx_.weight);
}

float TrialEvaluator::Phrases(std::span<const PhraseCommand> phrases, int changed) {
  if (incremental_) return incremental_->Phrases(phrases, changed);
  PhraseComponent(phrases, work_);
  // The final 0 puts the sum into the second array, work_, and leaves acc_comp unchanged; Accents
  // passes 1 because work_ comes first there.
  if (ctx_.mode == 1) AddComponents(ctx_.acc_comp, work_, ctx_.ln_fb, 0);
  return WeightedError(ctx_.n_f0_start, ctx_.n_f0_stop, ctx_.target, work_, ctx_.weight);
}

void TrialEvaluator::AccentComponentOf(std::span<const AccentCommand> accents,
                                       std::span<float> out) {
  if (incremental_)
    incremental_->AccentComponentOf(accents, out);
  else
    AccentComponent(accents, out);
}

void TrialEvaluator::PhraseComponentOf(std::span<const PhraseCommand> phrases,
                                       std::span<float> out) {
  if (incremental_)
    incremental_->PhraseComponentOf(phrases, out);
  else
    PhraseComponent(phrases, out);
}

}  // namespace extract
