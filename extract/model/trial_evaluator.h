// The error a search of the refinement decides on, by the reference or the incremental
// trial computation.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "extract/model/search_context.h"
#include "extract/model/types.h"

namespace extract {

class IncrementalTrials;

// The error a search decides on: the model with the list as it stands against the
// target. changed is the index of the only command that may differ from the list of the
// previous call on the same evaluator (-1: any). With ctx.evaluation kReference every
// call recomputes the whole component and the whole error; with kIncremental only the
// frames the changed command covers are recomputed (see incremental_trials.h).
class TrialEvaluator {
 public:
  explicit TrialEvaluator(const SearchContext& ctx);
  ~TrialEvaluator();
  TrialEvaluator(const TrialEvaluator&) = delete;
  TrialEvaluator& operator=(const TrialEvaluator&) = delete;
  float Accents(std::span<const AccentCommand> accents, int changed);
  float Phrases(std::span<const PhraseCommand> phrases, int changed);
  // AccentComponent(accents, out) and PhraseComponent(phrases, out), by the evaluator's
  // own means.
  void AccentComponentOf(std::span<const AccentCommand> accents, std::span<float> out);
  void PhraseComponentOf(std::span<const PhraseCommand> phrases, std::span<float> out);

 private:
  const SearchContext& ctx_;
  std::vector<float> work_;
  std::unique_ptr<IncrementalTrials> incremental_;
};

}  // namespace extract
