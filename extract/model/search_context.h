// What a search of the refinement compares, shared by the searches (extract/stages/
// refinement.h) and the trial evaluators below them.
#pragma once

#include <cstdint>
#include <span>

#include "extract/model/build_variant.h"
#include "extract/model/trial_cache.h"
#include "extract/model/types.h"

namespace extract {

// What a search compares. Mode 1 compares the full model ln_fb + phr_comp + acc_comp
// with target; mode 0 the searched component alone. The error is WeightedError over
// n_f0_start..n_f0_stop. phr_comp and acc_comp hold n_frames values each.
struct SearchContext {
  std::span<const float> target;
  std::span<const float> weight;
  std::span<float> phr_comp;
  std::span<float> acc_comp;
  float ln_fb = 0.0f;
  int n_f0_start = 0;
  int n_f0_stop = 0;
  int mode = 1;
  const RunIo* io = nullptr;  // SearchAa's stop at negative amplitudes; may be null
  TrialEvaluation evaluation = TrialEvaluation::kIncremental;
  bool refined = false;           // the first phrase command moves, 5 to 1/alpha frames early
  bool negative_accents = false;  // negative amplitudes are normal: no stop at them
  BuildVariant variant = StartVariant();  // the bounds of SearchT0, SearchAa's stop
  // Components and tables the evaluators of a run share (the run's own, Run::trial_cache);
  // null: each evaluator keeps its own.
  TrialCache* cache = nullptr;
  // Commands the searches leave as they are (the local refits of the refined mode), one
  // mark per command; a list of another length than the commands' freezes none.
  std::span<const char> frozen_accents;
  std::span<const char> frozen_phrases;
  // A phrase trial recomputes the changed command's response after its peak until it falls
  // below this (ln units); the tail beyond keeps its former values until the search ends
  // (IncrementalTrials).
  float phrase_tail = 1.0e-12f;
  // The pass of a fit the search belongs to, numbered in the cache (TrialCache::passes): the
  // searches of one pass leave target, weight and the component of the other kind as they
  // are, so an accent search takes the error terms the one before it ended with. 0: none.
  std::uint64_t pass = 0;
};

}  // namespace extract
