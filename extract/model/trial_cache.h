// What the trial evaluators of one run share from search to search: the last whole
// component of each kind with its list (a search mostly starts from the list the one before
// it ended with), the response tables of a few phrase time constants and the shapes of the
// accent responses. All depend on the commands and the number of frames only, never on a
// search's target, so evaluators of any context can use them. A run owns one
// (Run::trial_cache); its searches hand it to their evaluators in SearchContext::cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "extract/model/types.h"

namespace extract {

class RunningErrorSum;

// The response of a phrase command of time constant alpha, d frames after the command.
struct PhraseTable {
  float alpha = 0.0f;
  std::vector<float> shape, decay;  // (d alpha) alpha and exp(-d alpha) for d = 0, 1, ...
  long long zero = 0;               // first d with exp(-d alpha) = 0 (the table's size if none)
  long long tiny = 0;  // first d with a subnormal exp(-d alpha) (zero if none before it)
};

// AccentShapeAt of an accent command on its support [lo, lo + g.size()), with the times
// and the time constant it was computed for.
struct AccentShape {
  float T1 = 0.0f, T2 = 0.0f, beta = 0.0f;
  long long lo = 0;
  std::vector<float> g;
  // The step responses at T1 and, from T2 on, at T2 (0 before), whose difference g is.
  std::vector<float> rise, fall;
  bool valid = false;
};

// A whole component of one kind and the list it belongs to.
template <class Cmd>
struct KeptComponent {
  std::vector<Cmd> list;
  std::vector<float> comp;
  // comp is lent to an evaluator, which works on it in place and gives it back with its
  // list at its end: until then comp holds no component.
  bool lent = false;
};

struct TrialCache {
  // Tables kept for later searches; those of further time constants stay with their search.
  static constexpr std::size_t kPhraseTables = 4;

  KeptComponent<AccentCommand> accents;
  KeptComponent<PhraseCommand> phrases;
  // The refined mode's fits: the phrase component of their cut responses (ExtractedFit),
  // kept for the next fit while the whole one serves the steps between fits.
  KeptComponent<PhraseCommand> cut_phrases;
  std::vector<std::shared_ptr<const PhraseTable>> phrase_tables;
  // Per accent command of the last list searched: most keep their times from search to
  // search, and an amplitude trial leaves the shape as it is.
  std::vector<AccentShape> accent_shapes;
  // The working arrays of an evaluator, lent to the next one so that each search does not
  // allocate and clear its own.
  struct WorkArrays {
    std::vector<float> comp, base, terms;
  } work;
  // What an accent search ended with, for the next accent search of the same pass
  // (SearchContext::pass), which shares its target, weight and phrase component and mostly
  // ln Fb: terms and base in work belong to the list and sum to the terms.
  struct KeptTerms {
    bool valid = false;
    std::uint64_t pass = 0;
    std::vector<AccentCommand> list;
    float ln_fb = 0.0f;
    int mode = 0;
    const float* target = nullptr;
    const float* weight = nullptr;
    long long n = 0, begin = 0, end = 0;
    std::shared_ptr<RunningErrorSum> sum;
  } kept_terms;
  // The passes of the fits so far, which number them (SearchContext::pass).
  std::uint64_t passes = 0;
};

}  // namespace extract
