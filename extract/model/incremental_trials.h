// Trial errors of the refinement, recomputed only where the changed command acts.
//
// A search changes one command per trial, and the model changes only inside that
// command's support: trunc(T1) .. trunc(T2) + 50 for an accent command, trunc(T0) ..
// trunc(T0e) for a phrase command. IncrementalTrials keeps the component, the error terms
// and the running error sum of the list it last evaluated and, for the next list, which
// may differ in one command only:
//   1. recomputes the component on the old and new support of that command, summing the
//      covering commands in list order as the whole computation does;
//   2. recomputes the error terms there;
//   3. updates the running sum (RunningErrorSum), which reproduces the single-precision
//      sum in increasing frame order bit for bit;
//   4. keeps what it replaced, so that the search's restore of a rejected trial is a copy.
// Accent trials give exactly the error of the whole computation. A phrase response decays
// for the rest of the utterance; its tail below SearchContext::phrase_tail (1e-12, about
// 15 s after the command for alpha 2/s; 1e-6 in the refined mode) is left as it was, which
// can differ from the whole computation in the last bits of a few frames until the search
// ends (every search ends with the whole component).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "extract/model/search_context.h"
#include "extract/model/trial_cache.h"
#include "extract/model/types.h"

namespace extract {

// The single-precision sum of terms[0] + terms[1] + ... in this order, kept in blocks so
// that changing a few terms costs the blocks that hold them and a few steps per binade of
// the later partial sums.
//
// When the incoming sum of a stretch of terms moves by a whole number of rounding units
// of a binade, and every partial sum of the stretch stays in that binade, every partial
// sum moves by the same amount exactly, except at rounding ties: a tie goes to the even
// neighbour, so an odd number of units turns it the other way, after which the move is
// even. Blocks whose partial sums all lie in one binade ("regular" blocks) therefore move
// as a whole, without touching their terms: a run of them moves in one step, kept as a
// pending offset in units of its binade (a Fenwick tree over the blocks). The blocks that
// cross into the next binade, and for an odd move the first block with a tie, are summed
// again. Terms are expected to be >= 0; others (negative, NaN) make their blocks be
// summed again every time, with the same result.
class RunningErrorSum {
 public:
  // Sums terms from scratch.
  void Reset(std::span<const float> terms);
  // terms[lo, hi) may have changed since the last call; returns the new sum. before, when
  // given, holds terms[lo, hi) as they were, so that blocks with the same terms just move.
  float Update(std::span<const float> terms, std::size_t lo, std::size_t hi,
               std::span<const float> before = {});
  float Total() const;
  // Starts recording the changes of the following Update calls; Rollback returns to the
  // state of this moment.
  void Checkpoint() { journal_.clear(); }
  void Rollback();

 private:
  static constexpr std::size_t kBlockFrames = 64;
  struct Block {
    float in = 0.0f;   // the sum before the block's first term, without the pending offset
    float out = 0.0f;  // the sum after its last term, likewise
    // A regular block: every partial sum lies in [bottom, 2 bottom), every term is >= 0.
    float bottom = 0.0f;
    // The scan of the terms for the bottom scanned_bottom, kept while the terms stay as they
    // are: a block summed again from another incoming sum of the same binade (the usual case)
    // has the same marks.
    float scanned_bottom = 0.0f;
    bool regular = false;
    bool tie = false;      // one of its additions was a rounding tie
    bool scanned = false;  // scanned_* hold the scan of the current terms
    bool scanned_ties = false, scanned_negatives = false;
  };
  // Sums block b, whose terms are as they were when it was last described, from the
  // incoming sum s; returns its outgoing sum.
  float SumBlock(std::span<const float> terms, std::size_t b, float s);
  // Sums each of blocks (ascending), whose terms have changed, from its incoming sum as it
  // stands.
  void SumBlocksFromTheirInputs(std::span<const float> terms, std::span<const std::size_t> blocks);
  // Stores block b as summed from in to out, with its marks; new_terms: its terms may
  // differ from those it was last described with.
  void StoreBlock(std::span<const float> terms, std::size_t b, float in, float out, bool new_terms);
  // The same without a pending offset or the journal.
  void DescribeBlock(std::span<const float> terms, std::size_t b, float in, float out,
                     bool new_terms);
  // The pending offset of block b, in rounding units of its binade.
  std::int64_t Offset(std::size_t b) const;
  void AddOffset(std::size_t first, std::size_t last, std::int64_t units);
  double Unit(std::size_t b) const;
  float In(std::size_t b) const;
  float Out(std::size_t b) const;
  // The first block from b on whose bit is set in bits; the block count if none.
  std::size_t NextMarked(const std::vector<std::uint64_t>& bits, std::size_t b) const;
  static inline void Mark(std::vector<std::uint64_t>& bits, std::size_t b, bool on);

  void SetMarks(std::size_t b);
  void MoveOffsets(std::size_t first, std::size_t last, std::int64_t units);

  std::vector<Block> blocks_;
  std::vector<std::int64_t> offsets_;  // Fenwick tree of the offset differences
  std::vector<std::uint64_t> irregular_, ties_;
  // Since the checkpoint: a block as it was before it was summed again, or a move.
  struct Change {
    std::size_t first = 0, last = 0;  // the block; or the blocks moved by units
    std::int64_t units = 0;
    bool is_block = false;
    Block block;
  };
  std::vector<Change> journal_;
  std::vector<std::uint8_t> changed_;  // per block of the last Update's range
  std::vector<std::size_t> summed_;    // the changed blocks of the last Update
};

// The incremental counterpart of the reference trial computation of the searches: same
// context, same results for accent lists (see above for phrase lists). Whole components
// and phrase tables go to and come from ctx.cache (a cache of its own when that is null).
class IncrementalTrials {
 public:
  explicit IncrementalTrials(const SearchContext& ctx);
  ~IncrementalTrials();
  IncrementalTrials(const IncrementalTrials&) = delete;
  IncrementalTrials& operator=(const IncrementalTrials&) = delete;

  // Error of the list; changed is the only command that may differ from the list of the
  // previous call (-1: any, everything is recomputed).
  float Accents(std::span<const AccentCommand> accents, int changed);
  float Phrases(std::span<const PhraseCommand> phrases, int changed);
  // AccentComponent(accents, out) and PhraseComponent(phrases, out): the evaluator's own
  // component when it holds exactly that list, else the same values computed (phrase
  // responses from tables). The last whole component of each kind is kept in the cache for
  // the next search, which mostly starts from the list the previous one ended with.
  void AccentComponentOf(std::span<const AccentCommand> accents, std::span<float> out);
  void PhraseComponentOf(std::span<const PhraseCommand> phrases, std::span<float> out);

 private:
  struct Span {
    long long lo = 0, hi = 0;  // frames [lo, hi) of the component
  };

  // What the last change of one command replaced, so that the searches' restore of a
  // rejected trial costs a copy instead of a computation.
  struct Undo {
    int command = -1;  // -1: nothing to undo
    AccentCommand accent;
    PhraseCommand phrase;
    Span support;
    long long tail_end = 0;
    bool exact = false;
    bool sorted = false;
    bool shape = false;  // the command's former shape is kept in accent_shape
    AccentShape accent_shape;
    long long lo = 0, hi = 0;  // frames of comp_ kept in comp; terms kept in terms
    std::vector<float> comp, terms;
  };

  // Keeps comp_ as the whole component of `of` in kept, without a copy: comp_ takes the
  // array kept held, and the evaluator holds no list any more (a later trial starts anew).
  template <class Cmd>
  void KeepOwn(KeptComponent<Cmd>& kept, std::span<const Cmd> of);

  // comp_ = the whole component of accents_ from the cache's kept one, which comp_ takes in
  // place of a copy: the cache's is lent until GiveBack. (A phrase search may end with the
  // tails of its trials left out, which the cache must not keep.)
  void LendAccents();
  // Gives the lent component back to the cache when comp_ still is that of the list.
  void GiveBack();

  float Error() const;
  void FullTerms();
  // The terms and running sum the cache keeps from the accent search before, when they
  // belong to accents_ and to this search's base, target and weight; false otherwise.
  bool TakeKeptTerms();
  // Keeps the terms and running sum of accents_ in the cache for the next accent search.
  void KeepTerms();
  // Keeps comp_ and the terms on [lo, hi) and starts the sum's journal.
  void KeepFrames(long long lo, long long hi);
  void RestoreFrames();
  // The component has changed on [lo, hi): terms and running sum follow.
  void UpdateTerms(long long lo, long long hi);
  // Terms of frames [lo, hi) from the component (within the frames of the error sum).
  void ComputeTerms(long long lo, long long hi);

  Span AccentSupport(const AccentCommand& a) const;
  // The shape of accents_[k] on support_[k], computed unless the cache holds it at k or
  // up to kShapeShift places away.
  // former, when given, is the command's shape before the trial.
  const AccentShape& ShapeOf(std::size_t k, const AccentShape* former = nullptr);
  static constexpr std::size_t kShapeShift = 4;
  // sorted_ and longest_ of the accent supports, from scratch; after command changed moved.
  void IndexSupports();
  void NoteSupport(int changed);
  Span PhraseSupport(const PhraseCommand& p) const;
  const PhraseTable& TableFor(float alpha);
  // out = the phrase component of phrases, from the cache's kept one (CachedPhraseComponent).
  void PhrasesFromCache(std::span<const PhraseCommand> phrases, std::span<float> out);
  // Adds the response of p on frames [from, to) of out (from >= trunc(T0)).
  void AddPhrase(const PhraseCommand& p, long long from, long long to, std::span<float> out);
  // Makes prefix_ on the frames from lo on the sum, in list order, of the commands before
  // command with their tails left out as in the trials.
  void PrefixUpTo(int command, long long lo);
  // Frame after which the response of p stays below ctx_.phrase_tail.
  long long PhraseTailEnd(const PhraseCommand& p);

  const SearchContext& ctx_;
  TrialCache own_cache_;  // used when ctx_.cache is null
  TrialCache& cache_;
  long long n_ = 0;                // frames of the component
  long long begin_ = 0, end_ = 0;  // frames of the error sum
  bool have_accents_ = false, have_phrases_ = false;
  // comp_ is the whole phrase component of phrases_, tails included.
  bool exact_phrases_ = false;
  std::vector<float> comp_;
  // ln_fb + the other component in mode 1 (the model is base_ + comp_), else 0.
  std::vector<float> base_;
  std::vector<float> terms_;  // error terms of frames begin_ .. end_ - 1
  RunningErrorSum sum_;
  int lent_ = 0;                      // 1: the cache's accent component is comp_
  bool keep_terms_ = false;           // terms_ and sum_ go to the cache at the end (KeepTerms)
  bool kept_valid_at_start_ = false;  // the cache's kept terms were valid on entry
  std::vector<AccentCommand> accents_;
  std::vector<AccentShape>& shapes_;  // cache_.accent_shapes, per command of accents_
  std::vector<PhraseCommand> phrases_;
  std::vector<Span> support_;
  // The supports start in list order, and none is longer than longest_
  // frames (an upper bound), so a trial finds the covering commands by bisection.
  bool sorted_ = false;
  long long longest_ = 0;
  std::vector<long long> tail_end_;  // per phrase command: PhraseTailEnd
  static constexpr int kNoPrefix = 1 << 30;
  std::vector<float> prefix_;     // see PrefixUpTo
  int prefix_upto_ = kNoPrefix;   // prefix_ holds the commands before this one
  long long prefix_lo_ = 0;       // on the frames from this one on
  long long prefix_written_ = 0;  // and is 0 from this one on
  std::vector<const PhraseTable*> tables_;
  std::vector<std::unique_ptr<PhraseTable>> own_tables_;
  Undo undo_;
};

// PhraseComponent(phrases, out), from the whole component the cache keeps: where the lists'
// commands agree its values stay, and only the frames that an added, removed or changed
// command reaches are summed again (all of them without a kept component on as many
// frames). The result is kept in place of the cache's component.
void CachedPhraseComponent(TrialCache& cache, std::span<const PhraseCommand> phrases,
                           std::span<float> out);
// AccentComponent(accents, out) from the cache's kept accent component, likewise.
void CachedAccentComponent(TrialCache& cache, std::span<const AccentCommand> accents,
                           std::span<float> out);

}  // namespace extract
