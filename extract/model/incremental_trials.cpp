#include "extract/model/incremental_trials.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "extract/model/model.h"

namespace extract {
namespace {

bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The binade [bottom, 2 bottom) of a positive normal float below the largest binade;
// false for anything else.
bool BinadeOf(float s, float& bottom) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(s);
  const std::uint32_t exponent = bits >> 23;  // with the sign bit: 0 for positive values
  bottom = 0.0f;
  if (exponent == 0 || exponent >= 254) return false;
  bottom = std::bit_cast<float>(exponent << 23);
  return true;
}

bool SameAccent(const AccentCommand& a, const AccentCommand& b) {
  return SameBits(a.T1, b.T1) && SameBits(a.T2, b.T2) && SameBits(a.Aa, b.Aa) &&
         SameBits(a.beta, b.beta);
}

bool SamePhrase(const PhraseCommand& a, const PhraseCommand& b) {
  return SameBits(a.T0, b.T0) && SameBits(a.T0e, b.T0e) && SameBits(a.Ap, b.Ap) &&
         SameBits(a.alpha, b.alpha);
}

// out[j] += PhraseValue(ap, shape[j], decay[j]) for j < count, element by element, so that
// several elements can go at once with the same results.
void AddPhraseValues(float* __restrict out, const float* __restrict shape,
                     const float* __restrict decay, float ap, long long count) {
  const float scale = 100.0f * ap;  // PhraseValue multiplies in this order
  for (long long j = 0; j < count; ++j) out[j] += scale * shape[j] * decay[j];
}

template <class Cmd, class Same>
bool SameList(std::span<const Cmd> a, std::span<const Cmd> b, Same same) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!same(a[k], b[k])) return false;
  return true;
}

bool SameAccents(std::span<const AccentCommand> a, std::span<const AccentCommand> b) {
  return SameList(a, b, SameAccent);
}

bool SamePhrases(std::span<const PhraseCommand> a, std::span<const PhraseCommand> b) {
  return SameList(a, b, SamePhrase);
}

// The response table of time constant alpha on size entries.
std::unique_ptr<PhraseTable> MakePhraseTable(float alpha, std::size_t size) {
  auto t = std::make_unique<PhraseTable>();
  t->alpha = alpha;
  t->shape.resize(size);
  t->decay.resize(size);
  t->zero = static_cast<long long>(size);
  for (std::size_t d = 0; d < size; ++d) {
    const float fd = static_cast<float>(d);
    t->shape[d] = fd * alpha * alpha;
    // Once the decay has underflowed to 0 it stays there (-d alpha only falls), and the
    // slow underflowing exp need not run on for the rest of the contour.
    t->decay[d] = t->zero < static_cast<long long>(size) ? 0.0f : std::exp(-fd * alpha);
    if (t->decay[d] == 0.0f && t->zero == static_cast<long long>(size) && alpha > 0.0f)
      t->zero = static_cast<long long>(d);
  }
  t->tiny = t->zero;
  for (long long d = 0; d < t->zero; ++d) {
    if (t->decay[d] < FLT_MIN && alpha > 0.0f) {
      t->tiny = d;
      break;
    }
  }
  return t;
}

// Adds the response of p, t its table, on frames [from, to) of out (from >= trunc(T0)).
void AddPhraseFrom(const PhraseTable& t, const PhraseCommand& p, long long from, long long to,
                   std::span<float> out) {
  const long long t0 = TruncFrame(p.T0);
  if (!std::isfinite(p.Ap) || !std::isfinite(p.alpha)) {
    // Not a number all along, as PhraseComponent makes it, even where the decay is 0.
    for (long long j = from; j < to; ++j) {
      const float d = static_cast<float>(j - t0);
      out[j] += PhraseValue(p.Ap, d * p.alpha * p.alpha, std::exp(-d * p.alpha));
    }
    return;
  }
  // Past the table's zero the response is exactly 0 and adds nothing.
  const long long table_end = std::min(t0 + t.zero, t0 + static_cast<long long>(t.shape.size()));
  const long long stop = std::min(to, table_end);
  const float ap = p.Ap;
  const float* shape = t.shape.data() - t0;
  const float* decay = t.decay.data() - t0;
  const long long normal_end = std::min(stop, t0 + t.tiny);
  if (from < normal_end)
    AddPhraseValues(out.data() + from, shape + from, decay + from, ap, normal_end - from);
  // With a subnormal decay the value lies below |100 Ap shape| 2^-126; below half a rounding
  // unit of the sum it meets (|sum| 2^-25) it leaves the sum as it is. Leaving such values
  // out spares the slow arithmetic of subnormal numbers and gives the same bits.
  for (long long j = std::max(from, normal_end); j < stop; ++j) {
    const float scaled = 100.0f * ap * shape[j];
    if (std::fabs(scaled) < std::fabs(out[j]) * 0x1p101f) continue;
    out[j] += scaled * decay[j];
  }
  if (t.zero < static_cast<long long>(t.shape.size())) return;
  for (long long j = std::max(from, stop); j < to; ++j) {
    const float d = static_cast<float>(j - t0);
    out[j] += PhraseValue(ap, d * p.alpha * p.alpha, std::exp(-d * p.alpha));
  }
}

struct Frames {
  long long lo = 0, hi = 0;  // [lo, hi)
};

// The frames of a component on n frames that AddPhraseFrom(t, p) over the command's support
// can change: the support, up to the table's zero for a finite amplitude and time constant.
Frames PhraseCover(const PhraseTable& t, const PhraseCommand& p, long long n) {
  const long long t0 = TruncFrame(p.T0);
  Frames f{std::max(t0, 0LL), std::min(TruncFrame(p.T0e), n)};
  if (t.zero < static_cast<long long>(t.shape.size()) && std::isfinite(p.Ap) &&
      std::isfinite(p.alpha))
    f.hi = std::min(f.hi, t0 + t.zero);
  f.hi = std::max(f.hi, f.lo);
  return f;
}

// How far ahead the alignment of two lists looks for a command added or removed.
constexpr std::size_t kAlignWindow = 8;

// out = the component of list, given kept, that of kept_list on as many frames; cover(c)
// gives the frames where command c can change a value, add(c, lo, hi, out) adds its
// response on frames [lo, hi) within them. The lists are aligned in order (equal commands,
// added and removed ones); a frame that no unaligned command reaches sums the same
// commands in the same order in both, so it keeps its value, and only the others are
// summed again, in list order. Returns false when out is kept as it was (every command
// aligned).
template <class Cmd, class Same, class Cover, class Add>
bool UpdateComponent(std::span<const Cmd> kept_list, std::span<const float> kept,
                     std::span<const Cmd> list, std::span<float> out, Same same, Cover cover,
                     Add add) {
  std::vector<Frames> changed;
  const auto mark = [&](const Cmd& c) {
    const Frames f = cover(c);
    if (f.lo < f.hi) changed.push_back(f);
  };
  std::size_t i = 0, j = 0;
  while (i < kept_list.size() && j < list.size()) {
    if (same(kept_list[i], list[j])) {
      ++i, ++j;
      continue;
    }
    // The nearest alignment: commands removed before i's match, or added before j's.
    std::size_t removed = 0, added = 0;
    for (std::size_t a = 1; a <= kAlignWindow && removed == 0 && added == 0; ++a) {
      if (i + a < kept_list.size() && same(kept_list[i + a], list[j]))
        removed = a;
      else if (j + a < list.size() && same(kept_list[i], list[j + a]))
        added = a;
    }
    if (removed == 0 && added == 0) removed = added = 1;  // a changed command
    for (std::size_t a = 0; a < removed; ++a) mark(kept_list[i++]);
    for (std::size_t a = 0; a < added; ++a) mark(list[j++]);
  }
  for (; i < kept_list.size(); ++i) mark(kept_list[i]);
  for (; j < list.size(); ++j) mark(list[j]);
  if (out.data() != kept.data()) std::copy(kept.begin(), kept.end(), out.begin());
  if (changed.empty()) return false;
  std::sort(changed.begin(), changed.end(),
            [](const Frames& a, const Frames& b) { return a.lo < b.lo; });
  std::vector<Frames> merged;
  for (const Frames& f : changed) {
    if (!merged.empty() && f.lo <= merged.back().hi)
      merged.back().hi = std::max(merged.back().hi, f.hi);
    else
      merged.push_back(f);
  }
  for (const Frames& m : merged) std::fill(out.begin() + m.lo, out.begin() + m.hi, 0.0f);
  for (const Cmd& c : list) {
    const Frames f = cover(c);
    auto it = std::partition_point(merged.begin(), merged.end(),
                                   [&](const Frames& m) { return m.hi <= f.lo; });
    for (; it != merged.end() && it->lo < f.hi; ++it)
      add(c, std::max(f.lo, it->lo), std::min(f.hi, it->hi), out);
  }
  return true;
}

// UpdateComponent of phrase commands, table_of(alpha) giving their response tables.
template <class TableOf>
bool UpdatePhraseComponent(std::span<const PhraseCommand> kept_list, std::span<const float> kept,
                           std::span<const PhraseCommand> phrases, std::span<float> out,
                           TableOf table_of) {
  const long long n = static_cast<long long>(out.size());
  return UpdateComponent(
      kept_list, kept, phrases, out, SamePhrase,
      [&](const PhraseCommand& p) { return PhraseCover(table_of(p.alpha), p, n); },
      [&](const PhraseCommand& p, long long lo, long long hi, std::span<float> values) {
        AddPhraseFrom(table_of(p.alpha), p, lo, hi, values);
      });
}

// UpdateComponent of accent commands: each adds AccentValueAt on its support, as
// AccentComponent does.
bool UpdateAccentComponent(std::span<const AccentCommand> kept_list, std::span<const float> kept,
                           std::span<const AccentCommand> accents, std::span<float> out) {
  const long long n = static_cast<long long>(out.size());
  return UpdateComponent(
      kept_list, kept, accents, out, SameAccent,
      [n](const AccentCommand& a) {
        Frames f{std::max(TruncFrame(a.T1), 0LL),
                 std::min(TruncFrame(a.T2) + kAccentTailFrames, n)};
        f.hi = std::max(f.hi, f.lo);
        return f;
      },
      [](const AccentCommand& a, long long lo, long long hi, std::span<float> values) {
        for (long long j = lo; j < hi; ++j) values[j] += AccentValueAt(a, j);
      });
}

// Keeps values as the whole component of `of`.
template <class Cmd>
void Keep(KeptComponent<Cmd>& kept, std::type_identity_t<std::span<const Cmd>> of,
          std::span<const float> values) {
  kept.list.assign(of.begin(), of.end());
  kept.comp.assign(values.begin(), values.end());
}

// out = the component of list: the kept one, made that of list in place by
// update(kept list, kept values) (false when nothing changed) and copied; a kept component
// on another number of frames is first that of no commands.
template <class Cmd, class Update>
void UpdateKept(KeptComponent<Cmd>& kept, std::type_identity_t<std::span<const Cmd>> list,
                std::size_t size, Update update) {
  if (kept.comp.size() != size || kept.lent) {
    kept.list.clear();
    kept.comp.assign(size, 0.0f);
    kept.lent = false;
  }
  if (update(std::span<const Cmd>(kept.list), std::span<float>(kept.comp)))
    kept.list.assign(list.begin(), list.end());
}

template <class Cmd, class Update>
void FromKept(KeptComponent<Cmd>& kept, std::type_identity_t<std::span<const Cmd>> list,
              std::span<float> out, Update update) {
  UpdateKept(kept, list, out.size(), update);
  std::copy(kept.comp.begin(), kept.comp.end(), out.begin());
}

}  // namespace

// RunningErrorSum

void RunningErrorSum::Reset(std::span<const float> terms) {
  const std::size_t count = (terms.size() + kBlockFrames - 1) / kBlockFrames;
  blocks_.assign(count, Block{});
  offsets_.assign(count + 1, 0);
  irregular_.assign((count + 63) / 64, 0);
  ties_.assign(irregular_.size(), 0);
  // Nothing to journal and no offsets yet: each block is only described.
  float s = 0.0f;
  for (std::size_t b = 0; b < count; ++b) {
    const float in = s;
    const std::size_t end = std::min(terms.size(), (b + 1) * kBlockFrames);
    for (std::size_t i = b * kBlockFrames; i < end; ++i) s += terms[i];
    DescribeBlock(terms, b, in, s, true);
  }
  journal_.clear();
}

float RunningErrorSum::Total() const { return blocks_.empty() ? 0.0f : Out(blocks_.size() - 1); }

inline std::int64_t RunningErrorSum::Offset(std::size_t b) const {
  std::int64_t units = 0;
  for (std::size_t i = b + 1; i > 0; i -= i & (~i + 1)) units += offsets_[i];
  return units;
}

inline void RunningErrorSum::AddOffset(std::size_t first, std::size_t last, std::int64_t units) {
  Change change;
  change.first = first;
  change.last = last;
  change.units = units;
  journal_.push_back(change);
  MoveOffsets(first, last, units);
}

inline void RunningErrorSum::MoveOffsets(std::size_t first, std::size_t last, std::int64_t units) {
  const std::size_t n = blocks_.size();
  for (std::size_t i = first + 1; i <= n; i += i & (~i + 1)) offsets_[i] += units;
  for (std::size_t i = last + 2; i <= n; i += i & (~i + 1)) offsets_[i] -= units;
}

inline double RunningErrorSum::Unit(std::size_t b) const {
  // 24 significant bits: the unit of the binade [bottom, 2 bottom) is bottom * 2^-23.
  return static_cast<double>(blocks_[b].bottom) * 0x1p-23;
}

inline float RunningErrorSum::In(std::size_t b) const {
  const Block& block = blocks_[b];
  if (!block.regular) return block.in;
  // The moved sum is a float of the same binade, so the double result is exact.
  return static_cast<float>(static_cast<double>(block.in) +
                            static_cast<double>(Offset(b)) * Unit(b));
}

inline float RunningErrorSum::Out(std::size_t b) const {
  const Block& block = blocks_[b];
  if (!block.regular) return block.out;
  return static_cast<float>(static_cast<double>(block.out) +
                            static_cast<double>(Offset(b)) * Unit(b));
}

inline std::size_t RunningErrorSum::NextMarked(const std::vector<std::uint64_t>& bits,
                                               std::size_t b) const {
  const std::size_t n = blocks_.size();
  if (b >= n) return n;
  std::size_t word = b / 64;
  std::uint64_t w = bits[word] & (~std::uint64_t{0} << (b % 64));
  while (w == 0) {
    if (++word >= bits.size()) return n;
    w = bits[word];
  }
  return std::min(n, word * 64 + static_cast<std::size_t>(std::countr_zero(w)));
}

inline void RunningErrorSum::SetMarks(std::size_t b) {
  Mark(irregular_, b, !blocks_[b].regular);
  Mark(ties_, b, blocks_[b].tie);
}

void RunningErrorSum::Rollback() {
  for (auto change = journal_.rbegin(); change != journal_.rend(); ++change) {
    if (change->is_block) {
      blocks_[change->first] = change->block;
      SetMarks(change->first);
    } else {
      MoveOffsets(change->first, change->last, -change->units);
    }
  }
  journal_.clear();
}

inline void RunningErrorSum::Mark(std::vector<std::uint64_t>& bits, std::size_t b, bool on) {
  const unsigned shift = b % 64;
  std::uint64_t& word = bits[b / 64];
  word = (word & ~(std::uint64_t{1} << shift)) | (std::uint64_t{on} << shift);
}

inline float RunningErrorSum::SumBlock(std::span<const float> terms, std::size_t b, float s) {
  const float in = s;
  const std::size_t end = std::min(terms.size(), (b + 1) * kBlockFrames);
  for (std::size_t i = b * kBlockFrames; i < end; ++i) s += terms[i];
  StoreBlock(terms, b, in, s, false);
  return s;
}

void RunningErrorSum::SumBlocksFromTheirInputs(std::span<const float> terms,
                                               std::span<const std::size_t> blocks) {
  // Four independent sums at a time: each addition waits for the one before it in its own
  // block only.
  constexpr std::size_t kAtOnce = 4;
  std::size_t k = 0;
  for (; k + kAtOnce <= blocks.size(); k += kAtOnce) {
    const std::size_t* b = &blocks[k];
    bool whole = true;
    for (std::size_t i = 0; i < kAtOnce; ++i) whole &= (b[i] + 1) * kBlockFrames <= terms.size();
    if (!whole) break;
    float in[kAtOnce], s[kAtOnce];
    for (std::size_t i = 0; i < kAtOnce; ++i) in[i] = s[i] = In(b[i]);
    const float* t0 = &terms[b[0] * kBlockFrames];
    const float* t1 = &terms[b[1] * kBlockFrames];
    const float* t2 = &terms[b[2] * kBlockFrames];
    const float* t3 = &terms[b[3] * kBlockFrames];
    for (std::size_t j = 0; j < kBlockFrames; ++j) {
      s[0] += t0[j];
      s[1] += t1[j];
      s[2] += t2[j];
      s[3] += t3[j];
    }
    for (std::size_t i = 0; i < kAtOnce; ++i) StoreBlock(terms, b[i], in[i], s[i], true);
  }
  for (; k < blocks.size(); ++k) {
    const std::size_t b = blocks[k];
    float s = In(b);
    const float in = s;
    const std::size_t end = std::min(terms.size(), (b + 1) * kBlockFrames);
    for (std::size_t i = b * kBlockFrames; i < end; ++i) s += terms[i];
    StoreBlock(terms, b, in, s, true);
  }
}

inline void RunningErrorSum::StoreBlock(std::span<const float> terms, std::size_t b, float in,
                                        float out, bool new_terms) {
  // The block's values are stored as they are, without a pending offset.
  if (const std::int64_t pending = Offset(b); pending != 0) AddOffset(b, b, -pending);
  Change change;
  change.first = b;
  change.is_block = true;
  change.block = blocks_[b];
  journal_.push_back(change);
  DescribeBlock(terms, b, in, out, new_terms);
}

void RunningErrorSum::DescribeBlock(std::span<const float> terms, std::size_t b, float in,
                                    float out, bool new_terms) {
  Block& block = blocks_[b];
  block.in = in;
  bool regular = BinadeOf(in, block.bottom);
  const float top = 2.0f * block.bottom;
  // 2^23 units make the bottom of the binade; a regular block's terms are below it. A
  // block whose units are too small for a float scale is taken as irregular.
  const float units_per_term = regular && block.bottom >= 0x1p-100f ? 0x1p23f / block.bottom : 0.0f;
  regular = regular && units_per_term > 0.0f;
  // The scan depends on the terms and the bottom only.
  if (new_terms || !block.scanned || !SameBits(block.scanned_bottom, block.bottom)) {
    const std::size_t first = b * kBlockFrames;
    const std::size_t end = std::min(terms.size(), first + kBlockFrames);
    // The sums of a regular block are whole numbers of units, so an addition is a tie
    // exactly when the term is an odd number of half units. q is exact (a scale by a power
    // of two); adding and taking away 2^23 rounds it to a whole number below 2^23. Element
    // by element, in lane masks (-1 for true) that the compiler keeps in vector registers.
    std::int32_t nonnegative = -1, ties = 0;
    const float* __restrict e = terms.data() + first;
    const std::size_t count = end - first;
    for (std::size_t i = 0; i < count; ++i) {
      nonnegative &= -static_cast<std::int32_t>(e[i] >= 0.0f);
      const float q = e[i] * units_per_term;
      ties |= -static_cast<std::int32_t>(std::fabs(q - ((q + 0x1p23f) - 0x1p23f)) == 0.5f);
    }
    block.scanned = true;
    block.scanned_bottom = block.bottom;
    block.scanned_ties = ties != 0;
    block.scanned_negatives = nonnegative != -1;
  }
  // With terms >= 0 the partial sums only grow: all lie in the binade when the last does.
  regular = regular && !block.scanned_negatives && out < top;
  block.out = out;
  block.regular = regular;
  block.tie = regular && block.scanned_ties;
  SetMarks(b);
}

float RunningErrorSum::Update(std::span<const float> terms, std::size_t lo, std::size_t hi,
                              std::span<const float> before) {
  const std::size_t n = blocks_.size();
  if (lo >= hi || n == 0) return Total();
  const std::size_t first = lo / kBlockFrames;
  const std::size_t last = std::min((hi - 1) / kBlockFrames, n - 1);
  // The blocks of [lo, hi) whose terms have changed: all of them when before is not given.
  changed_.assign(last - first + 1, before.size() != hi - lo);
  if (before.size() == hi - lo) {
    for (std::size_t c = first; c <= last; ++c) {
      const std::size_t from = std::max(lo, c * kBlockFrames);
      const std::size_t to = std::min(hi, (c + 1) * kBlockFrames);
      changed_[c - first] =
          std::memcmp(&terms[from], &before[from - lo], (to - from) * sizeof(float)) != 0;
    }
  }
  // The changed blocks, summed from the sums that came into them so far: they are then
  // consistent in themselves, and the walk below moves each one to the sum that comes in
  // now like any other block.
  summed_.clear();
  for (std::size_t c = first; c <= last; ++c)
    if (changed_[c - first]) summed_.push_back(c);
  if (summed_.empty()) return Total();
  SumBlocksFromTheirInputs(terms, summed_);
  // The first summed block from b on, or n. After a summed block the next one's incoming
  // sum may differ from its outgoing one, nowhere else.
  std::size_t next = 0;
  const auto next_summed = [&](std::size_t b) {
    while (next < summed_.size() && summed_[next] < b) ++next;
    return next < summed_.size() ? summed_[next] : n;
  };
  std::size_t b = summed_.front() + 1;
  float s = Out(summed_.front());
  while (b < n) {
    const float was = In(b);
    if (SameBits(s, was)) {
      const std::size_t c = next_summed(b);
      if (c >= n) break;  // the rest is as it was
      b = c + 1;
      s = Out(c);
      continue;
    }
    const Block& block = blocks_[b];
    const double top = 2.0 * static_cast<double>(block.bottom);
    if (!block.regular || !(s >= block.bottom && static_cast<double>(s) < top)) {
      s = SumBlock(terms, b++, s);
      continue;
    }
    // Both sums lie in the block's binade: the move is a whole number of its units.
    const double move = static_cast<double>(s) - static_cast<double>(was);
    const std::int64_t units = static_cast<std::int64_t>(move / Unit(b));
    const bool odd = (units & 1) != 0;
    if (odd && block.tie) {
      s = SumBlock(terms, b++, s);
      continue;
    }
    // The regular blocks from b on share its binade; an odd move stops before a tie, any
    // move after a summed block.
    std::size_t end = NextMarked(irregular_, b + 1);
    if (const std::size_t c = next_summed(b); c < n) end = std::min(end, c + 1);
    if (odd) end = std::min(end, NextMarked(ties_, b + 1));
    // The last block of the run that stays below the top when moved (sums only grow).
    std::size_t keep = end - 1;
    if (!(static_cast<double>(Out(keep)) + move < top)) {
      std::size_t below = b, above = end;  // Out(below) + move < top is not yet known
      if (!(static_cast<double>(Out(b)) + move < top)) {
        s = SumBlock(terms, b++, s);
        continue;
      }
      while (above - below > 1) {
        const std::size_t mid = below + (above - below) / 2;
        if (static_cast<double>(Out(mid)) + move < top)
          below = mid;
        else
          above = mid;
      }
      keep = below;
    }
    AddOffset(b, keep, units);
    s = Out(keep);
    b = keep + 1;
  }
  return Total();
}

// IncrementalTrials

IncrementalTrials::IncrementalTrials(const SearchContext& ctx)
    : ctx_(ctx),
      cache_(ctx.cache != nullptr ? *ctx.cache : own_cache_),
      n_(static_cast<long long>(std::min(ctx.phr_comp.size(), ctx.acc_comp.size()))),
      shapes_(cache_.accent_shapes) {
  // The arrays of the search before, whose values are all written before they are read.
  comp_.swap(cache_.work.comp);
  base_.swap(cache_.work.base);
  terms_.swap(cache_.work.terms);
  // The kept terms stay valid only for an accent search that takes them at its start.
  kept_valid_at_start_ = cache_.kept_terms.valid;
  cache_.kept_terms.valid = false;
  comp_.resize(static_cast<std::size_t>(n_));
  // The frames WeightedError reads.
  const long long size = std::min(
      {static_cast<long long>(ctx.target.size()), n_, static_cast<long long>(ctx.weight.size())});
  begin_ = std::max<long long>(ctx.n_f0_start, 0);
  end_ = std::min<long long>(static_cast<long long>(ctx.n_f0_stop) + 1, size);
  if (end_ < begin_) end_ = begin_;
  terms_.resize(static_cast<std::size_t>(end_ - begin_));
}

template <class Cmd>
void IncrementalTrials::KeepOwn(KeptComponent<Cmd>& kept, std::span<const Cmd> of) {
  kept.list.assign(of.begin(), of.end());
  kept.comp.swap(comp_);
  kept.lent = false;
  lent_ = 0;
  comp_.resize(static_cast<std::size_t>(n_));
  have_accents_ = have_phrases_ = false;
  exact_phrases_ = false;
  undo_.command = -1;
}

IncrementalTrials::~IncrementalTrials() {
  GiveBack();
  comp_.swap(cache_.work.comp);
  base_.swap(cache_.work.base);
  terms_.swap(cache_.work.terms);
  if (keep_terms_ && ctx_.pass != 0) KeepTerms();
}

bool IncrementalTrials::TakeKeptTerms() {
  TrialCache::KeptTerms& kept = cache_.kept_terms;
  const bool was_valid = kept_valid_at_start_;
  kept_valid_at_start_ = false;
  if (!was_valid || kept.sum == nullptr || ctx_.pass == 0 || kept.pass != ctx_.pass) return false;
  if (kept.mode != ctx_.mode || kept.n != n_ || kept.begin != begin_ || kept.end != end_ ||
      kept.target != ctx_.target.data() || kept.weight != ctx_.weight.data() ||
      !SameBits(kept.ln_fb, ctx_.ln_fb) || base_.size() != static_cast<std::size_t>(n_) ||
      terms_.size() != static_cast<std::size_t>(end_ - begin_) || !SameAccents(accents_, kept.list))
    return false;
  // A copy of the run (a trial) may share the sum.
  if (kept.sum.use_count() == 1)
    std::swap(sum_, *kept.sum);
  else
    sum_ = *kept.sum;
  return true;
}

void IncrementalTrials::KeepTerms() {
  // After the destructor's swap: the cache's work arrays hold base_ and terms_.
  TrialCache::KeptTerms& kept = cache_.kept_terms;
  kept.list.swap(accents_);  // the evaluator ends
  kept.mode = ctx_.mode;
  kept.n = n_;
  kept.begin = begin_;
  kept.end = end_;
  kept.target = ctx_.target.data();
  kept.weight = ctx_.weight.data();
  kept.ln_fb = ctx_.ln_fb;
  kept.pass = ctx_.pass;
  if (kept.sum == nullptr || kept.sum.use_count() > 1)
    kept.sum = std::make_shared<RunningErrorSum>();
  std::swap(*kept.sum, sum_);
  kept.valid = true;
}

inline float IncrementalTrials::Error() const {
  if (ctx_.n_f0_stop - ctx_.n_f0_start <= 0) return 0.0f;
  return sum_.Total() / static_cast<float>(ctx_.n_f0_stop - ctx_.n_f0_start);
}

void IncrementalTrials::FullTerms() {
  keep_terms_ = kept_valid_at_start_ = false;
  // The part of the model the search leaves as it is, added first as ModelAt does.
  if (ctx_.mode == 1) {
    base_.resize(static_cast<std::size_t>(n_));
    const std::span<const float> other = have_accents_ ? ctx_.phr_comp : ctx_.acc_comp;
    for (long long k = 0; k < n_; ++k) base_[k] = ctx_.ln_fb + other[k];
  } else {
    base_.assign(static_cast<std::size_t>(n_), 0.0f);
  }
  ComputeTerms(begin_, end_);
  sum_.Reset(terms_);
}

void IncrementalTrials::ComputeTerms(long long lo, long long hi) {
  // fabs(target - model) * weight, element by element with model = base + comp.
  const float* __restrict target = ctx_.target.data();
  const float* __restrict weight = ctx_.weight.data();
  const float* __restrict base = base_.data();
  const float* __restrict comp = comp_.data();
  float* __restrict terms = terms_.data() - begin_;
  for (long long k = lo; k < hi; ++k)
    terms[k] = std::fabs(target[k] - (base[k] + comp[k])) * weight[k];
}

void IncrementalTrials::KeepFrames(long long lo, long long hi) {
  undo_.lo = lo;
  undo_.hi = std::max(lo, hi);
  undo_.comp.assign(comp_.begin() + undo_.lo, comp_.begin() + undo_.hi);
  const long long t_lo = std::clamp(lo, begin_, end_), t_hi = std::clamp(hi, t_lo, end_);
  undo_.terms.assign(terms_.begin() + (t_lo - begin_), terms_.begin() + (t_hi - begin_));
  sum_.Checkpoint();
}

void IncrementalTrials::RestoreFrames() {
  keep_terms_ = kept_valid_at_start_ = false;
  std::copy(undo_.comp.begin(), undo_.comp.end(), comp_.begin() + undo_.lo);
  const long long t_lo = std::clamp(undo_.lo, begin_, end_);
  std::copy(undo_.terms.begin(), undo_.terms.end(), terms_.begin() + (t_lo - begin_));
  sum_.Rollback();
  undo_.command = -1;
}

void IncrementalTrials::UpdateTerms(long long lo, long long hi) {
  keep_terms_ = kept_valid_at_start_ = false;
  lo = std::max(lo, begin_);
  hi = std::min(hi, end_);
  if (lo >= hi) return;
  ComputeTerms(lo, hi);
  // The terms as they were, kept for the undo from the same first frame.
  const long long kept_lo = std::clamp(undo_.lo, begin_, end_);
  std::span<const float> before;
  if (kept_lo == lo && undo_.terms.size() == static_cast<std::size_t>(hi - lo))
    before = undo_.terms;
  sum_.Update(terms_, static_cast<std::size_t>(lo - begin_), static_cast<std::size_t>(hi - begin_),
              before);
}

IncrementalTrials::Span IncrementalTrials::AccentSupport(const AccentCommand& a) const {
  Span s;
  s.lo = std::max(TruncFrame(a.T1), 0LL);
  s.hi = std::min(TruncFrame(a.T2) + kAccentTailFrames, n_);
  if (s.hi < s.lo) s.hi = s.lo;
  return s;
}

IncrementalTrials::Span IncrementalTrials::PhraseSupport(const PhraseCommand& p) const {
  Span s;
  s.lo = std::max(TruncFrame(p.T0), 0LL);
  s.hi = std::min(TruncFrame(p.T0e), n_);
  if (s.hi < s.lo) s.hi = s.lo;
  return s;
}

const AccentShape& IncrementalTrials::ShapeOf(std::size_t k, const AccentShape* former) {
  if (shapes_.size() < accents_.size()) shapes_.resize(accents_.size());
  AccentShape& shape = shapes_[k];
  const AccentCommand& a = accents_[k];
  const Span s = support_[k];
  const std::size_t frames = static_cast<std::size_t>(s.hi - s.lo);
  const auto holds = [&](const AccentShape& h) {
    return h.valid && SameBits(h.T1, a.T1) && SameBits(h.T2, a.T2) && SameBits(h.beta, a.beta) &&
           h.lo == s.lo && h.g.size() == frames;
  };
  if (holds(shape)) return shape;
  // Commands added or removed since the shapes were kept move the later ones by a few
  // places.
  const std::size_t near_lo = k >= kShapeShift ? k - kShapeShift : 0;
  const std::size_t near_hi = std::min(shapes_.size(), k + kShapeShift + 1);
  for (std::size_t i = near_lo; i < near_hi; ++i) {
    if (i != k && holds(shapes_[i])) {
      std::swap(shapes_[i], shape);
      return shape;
    }
  }
  shape.T1 = a.T1;
  shape.T2 = a.T2;
  shape.beta = a.beta;
  shape.lo = s.lo;
  shape.g.resize(frames);
  shape.rise.resize(frames);
  shape.fall.resize(frames);
  // A trial of one time leaves the step response at the other as it was: its values come
  // from the former shape when it covers the support. As AccentShapeAt, term by term.
  if (former != nullptr && !(former->valid && SameBits(former->beta, a.beta))) former = nullptr;
  const long long former_lo = former != nullptr ? former->lo : 0;
  const long long former_hi =
      former != nullptr ? former_lo + static_cast<long long>(former->g.size()) : 0;
  const bool covered = former != nullptr && former_lo <= s.lo && s.hi <= former_hi;
  const bool same_rise = covered && SameBits(former->T1, a.T1);
  const bool same_fall = covered && SameBits(former->T2, a.T2);
  // The frames from T2 on, where the step response at T2 is taken away.
  long long fall_lo = std::clamp(TruncFrame(a.T2), s.lo, s.hi);
  while (fall_lo > s.lo && static_cast<float>(fall_lo - 1) >= a.T2) --fall_lo;
  while (fall_lo < s.hi && !(static_cast<float>(fall_lo) >= a.T2)) ++fall_lo;
  const std::size_t head = static_cast<std::size_t>(fall_lo - s.lo);
  const auto step_responses = [&](float t, long long lo, float* out) {
    for (long long f = lo; f < s.hi; ++f)
      out[f - lo] = AccentStepResponse(static_cast<float>(f) - t, a.beta);
  };
  if (same_rise) {
    const float* kept = former->rise.data() + (s.lo - former_lo);
    std::copy(kept, kept + frames, shape.rise.begin());
  } else {
    step_responses(a.T1, s.lo, shape.rise.data());
  }
  std::fill(shape.fall.begin(), shape.fall.begin() + static_cast<std::ptrdiff_t>(head), 0.0f);
  if (same_fall) {
    const float* kept = former->fall.data() + (fall_lo - former_lo);
    std::copy(kept, kept + (frames - head), shape.fall.begin() + static_cast<std::ptrdiff_t>(head));
  } else {
    step_responses(a.T2, fall_lo, shape.fall.data() + head);
  }
  const float* rise = shape.rise.data();
  const float* fall = shape.fall.data();
  float* g = shape.g.data();
  for (std::size_t j = 0; j < head; ++j) g[j] = rise[j] > kAccentCeiling ? kAccentCeiling : rise[j];
  for (std::size_t j = head; j < frames; ++j) {
    const float v = rise[j] - fall[j];
    g[j] = v > kAccentCeiling ? kAccentCeiling : v;
  }
  shape.valid = true;
  return shape;
}

float IncrementalTrials::Accents(std::span<const AccentCommand> accents, int changed) {
  const std::size_t count = accents.size();
  if (!have_accents_ || changed < 0 || static_cast<std::size_t>(changed) >= count ||
      count != accents_.size()) {
    if (have_accents_ && SameAccents(accents, accents_)) return Error();
    GiveBack();
    have_accents_ = true;
    accents_.assign(accents.begin(), accents.end());
    support_.resize(count);
    for (std::size_t k = 0; k < count; ++k) support_[k] = AccentSupport(accents_[k]);
    IndexSupports();
    LendAccents();
    if (!TakeKeptTerms()) FullTerms();
    undo_.command = -1;
    return Error();
  }
  const AccentCommand& now = accents[changed];
  if (SameAccent(now, accents_[changed])) return Error();
  if (undo_.command == changed && SameAccent(now, undo_.accent)) {
    accents_[changed] = now;
    support_[changed] = undo_.support;
    sorted_ = undo_.sorted;
    if (undo_.shape) std::swap(shapes_[static_cast<std::size_t>(changed)], undo_.accent_shape);
    RestoreFrames();
    return Error();
  }
  undo_.command = changed;
  undo_.accent = accents_[changed];
  undo_.support = support_[changed];
  undo_.sorted = sorted_;
  // A trial of the times keeps the former shape for the restore; one of the amplitude
  // leaves it as it is.
  const AccentCommand& was = accents_[changed];
  undo_.shape =
      !(SameBits(was.T1, now.T1) && SameBits(was.T2, now.T2) && SameBits(was.beta, now.beta)) &&
      static_cast<std::size_t>(changed) < shapes_.size();
  if (undo_.shape) std::swap(shapes_[static_cast<std::size_t>(changed)], undo_.accent_shape);
  const Span before = support_[changed];
  accents_[changed] = now;
  support_[changed] = AccentSupport(now);
  const Span after = support_[changed];
  NoteSupport(changed);
  long long lo = std::min(before.lo, after.lo), hi = std::max(before.hi, after.hi);
  if (before.lo >= before.hi) lo = after.lo, hi = after.hi;
  if (after.lo >= after.hi) lo = before.lo, hi = before.hi;
  KeepFrames(lo, hi);
  if (lo >= hi) return Error();

  // The covering commands in list order, as AccentComponent adds them.
  std::fill(comp_.begin() + lo, comp_.begin() + hi, 0.0f);
  std::size_t first = 0, last = count;
  if (sorted_) {
    // Supports start in list order and are at most longest_ frames long: only those
    // starting in (lo - longest_, hi) can reach [lo, hi).
    const auto starts_before = [](long long bound) {
      return [bound](const Span& s) { return s.lo <= bound; };
    };
    first = static_cast<std::size_t>(
        std::partition_point(support_.begin(), support_.end(), starts_before(lo - longest_)) -
        support_.begin());
    last = static_cast<std::size_t>(
        std::partition_point(support_.begin(), support_.end(), starts_before(hi - 1)) -
        support_.begin());
  }
  for (std::size_t k = first; k < last; ++k) {
    const long long from = std::max(lo, support_[k].lo), to = std::min(hi, support_[k].hi);
    if (from >= to) continue;
    // AccentValueAt, the amplitude times the shape.
    const bool trial = undo_.shape && k == static_cast<std::size_t>(changed);
    const AccentShape& shape = ShapeOf(k, trial ? &undo_.accent_shape : nullptr);
    const float aa = accents_[k].Aa;
    const float* g = shape.g.data() - shape.lo;
    for (long long j = from; j < to; ++j) comp_[j] += aa * g[j];
  }
  UpdateTerms(lo, hi);
  return Error();
}

void IncrementalTrials::IndexSupports() {
  sorted_ = true;
  longest_ = 0;
  for (std::size_t k = 0; k < support_.size(); ++k) {
    longest_ = std::max(longest_, support_[k].hi - support_[k].lo);
    if (k > 0 && support_[k].lo < support_[k - 1].lo) sorted_ = false;
  }
}

void IncrementalTrials::NoteSupport(int changed) {
  const std::size_t k = static_cast<std::size_t>(changed);
  longest_ = std::max(longest_, support_[k].hi - support_[k].lo);
  if (k > 0 && support_[k].lo < support_[k - 1].lo) sorted_ = false;
  if (k + 1 < support_.size() && support_[k + 1].lo < support_[k].lo) sorted_ = false;
}

const PhraseTable& IncrementalTrials::TableFor(float alpha) {
  for (const PhraseTable* t : tables_)
    if (SameBits(t->alpha, alpha)) return *t;
  // The tables depend on alpha and the length only; the searches of a run share them.
  const std::size_t size = static_cast<std::size_t>(n_) + 1;
  for (const std::shared_ptr<const PhraseTable>& t : cache_.phrase_tables) {
    if (SameBits(t->alpha, alpha) && t->shape.size() == size) {
      tables_.push_back(t.get());
      return *t;
    }
  }
  auto t = MakePhraseTable(alpha, size);
  tables_.push_back(t.get());
  // Tables beyond the shared ones (lists with many time constants) stay with this search.
  if (cache_.phrase_tables.size() < TrialCache::kPhraseTables)
    cache_.phrase_tables.push_back(std::move(t));
  else
    own_tables_.push_back(std::move(t));
  return *tables_.back();
}

void IncrementalTrials::AddPhrase(const PhraseCommand& p, long long from, long long to,
                                  std::span<float> out) {
  AddPhraseFrom(TableFor(p.alpha), p, from, to, out);
}

void IncrementalTrials::AccentComponentOf(std::span<const AccentCommand> accents,
                                          std::span<float> out) {
  if (have_accents_ && out.size() == comp_.size() && SameAccents(accents, accents_)) {
    std::copy(comp_.begin(), comp_.end(), out.begin());
    KeepOwn(cache_.accents, accents);
    // terms_ and sum_ still belong to the list, which accents_ holds.
    keep_terms_ = true;
    return;
  }
  CachedAccentComponent(cache_, accents, out);
}

void CachedAccentComponent(TrialCache& cache, std::span<const AccentCommand> accents,
                           std::span<float> out) {
  FromKept(cache.accents, accents, out,
           [&](std::span<const AccentCommand> kept_list, std::span<float> values) {
             return UpdateAccentComponent(kept_list, values, accents, values);
           });
}

void IncrementalTrials::PhraseComponentOf(std::span<const PhraseCommand> phrases,
                                          std::span<float> out) {
  if (have_phrases_ && exact_phrases_ && out.size() == comp_.size() &&
      SamePhrases(phrases, phrases_)) {
    std::copy(comp_.begin(), comp_.end(), out.begin());
    KeepOwn(cache_.phrases, phrases);
    return;
  }
  PhrasesFromCache(phrases, out);
}

void IncrementalTrials::PhrasesFromCache(std::span<const PhraseCommand> phrases,
                                         std::span<float> out) {
  const auto table_of = [this](float alpha) -> const PhraseTable& { return TableFor(alpha); };
  FromKept(cache_.phrases, phrases, out,
           [&](std::span<const PhraseCommand> kept_list, std::span<float> values) {
             return UpdatePhraseComponent(kept_list, values, phrases, values, table_of);
           });
}

void IncrementalTrials::LendAccents() {
  GiveBack();
  KeptComponent<AccentCommand>& kept = cache_.accents;
  const std::span<const AccentCommand> list = accents_;
  UpdateKept(kept, list, comp_.size(),
             [&](std::span<const AccentCommand> kept_list, std::span<float> values) {
               return UpdateAccentComponent(kept_list, values, list, values);
             });
  kept.comp.swap(comp_);
  kept.lent = true;
  lent_ = 1;
}

void IncrementalTrials::GiveBack() {
  const int lent = lent_;
  lent_ = 0;
  if (lent == 1 && cache_.accents.lent && have_accents_) {
    cache_.accents.list.assign(accents_.begin(), accents_.end());
    cache_.accents.comp.swap(comp_);
    cache_.accents.lent = false;
  } else {
    return;
  }
  // comp_ holds no component any more.
  have_accents_ = have_phrases_ = false;
  exact_phrases_ = false;
  undo_.command = -1;
  comp_.resize(static_cast<std::size_t>(n_));
}

void CachedPhraseComponent(TrialCache& cache, std::span<const PhraseCommand> phrases,
                           std::span<float> out) {
  const std::size_t size = out.size() + 1;
  std::vector<std::unique_ptr<PhraseTable>> own;
  const auto table_of = [&](float alpha) -> const PhraseTable& {
    for (const std::shared_ptr<const PhraseTable>& t : cache.phrase_tables)
      if (SameBits(t->alpha, alpha) && t->shape.size() == size) return *t;
    for (const std::unique_ptr<PhraseTable>& t : own)
      if (SameBits(t->alpha, alpha)) return *t;
    std::unique_ptr<PhraseTable> t = MakePhraseTable(alpha, size);
    if (cache.phrase_tables.size() < TrialCache::kPhraseTables) {
      cache.phrase_tables.push_back(std::move(t));
      return *cache.phrase_tables.back();
    }
    own.push_back(std::move(t));
    return *own.back();
  };
  FromKept(cache.phrases, phrases, out,
           [&](std::span<const PhraseCommand> kept_list, std::span<float> values) {
             return UpdatePhraseComponent(kept_list, values, phrases, values, table_of);
           });
}

long long IncrementalTrials::PhraseTailEnd(const PhraseCommand& p) {
  const PhraseTable& t = TableFor(p.alpha);
  const long long t0 = TruncFrame(p.T0);
  // The response falls monotonically after its peak at d = 1 / alpha.
  if (!(p.alpha > 0.0f) || !(1.0f / p.alpha < static_cast<float>(n_))) return n_ + 1;
  const long long size = std::min(t.zero, static_cast<long long>(t.shape.size()));
  // First d past the peak whose value is below the tolerance, by bisection.
  long long lo = static_cast<long long>(std::ceil(1.0f / p.alpha)), hi = size;
  while (lo < hi) {
    const long long mid = lo + (hi - lo) / 2;
    if (std::fabs(PhraseValue(p.Ap, t.shape[mid], t.decay[mid])) >= ctx_.phrase_tail)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < size ? t0 + lo : n_ + 1;
}

void IncrementalTrials::PrefixUpTo(int command, long long lo) {
  if (prefix_.size() != static_cast<std::size_t>(n_)) {
    prefix_.assign(static_cast<std::size_t>(n_), 0.0f);
    prefix_written_ = 0;
    prefix_upto_ = kNoPrefix;
  }
  if (prefix_upto_ > command || lo < prefix_lo_) {
    std::fill(prefix_.begin() + lo, prefix_.begin() + std::max(lo, prefix_written_), 0.0f);
    prefix_upto_ = 0;
  }
  // A trial reads the frames from lo on, and the later ones of the search mostly from
  // further on: the commands are added there only, which leaves out most of those whose
  // tails end before (the frozen ones of a local refit). Each frame sums the same commands
  // in the same order as over the whole contour.
  prefix_lo_ = lo;
  // The searches go through the list in order, so the prefix mostly grows by one command.
  for (int k = prefix_upto_; k < command; ++k) {
    const long long from = std::max(support_[k].lo, lo),
                    to = std::min(support_[k].hi, tail_end_[k]);
    if (from >= to) continue;
    AddPhrase(phrases_[k], from, to, prefix_);
    prefix_written_ = std::max(prefix_written_, to);
  }
  prefix_upto_ = command;
}

float IncrementalTrials::Phrases(std::span<const PhraseCommand> phrases, int changed) {
  const std::size_t count = phrases.size();
  if (!have_phrases_ || changed < 0 || static_cast<std::size_t>(changed) >= count ||
      count != phrases_.size()) {
    if (have_phrases_ && SamePhrases(phrases, phrases_)) return Error();
    GiveBack();
    have_phrases_ = true;
    phrases_.assign(phrases.begin(), phrases.end());
    support_.resize(count);
    tail_end_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
      support_[k] = PhraseSupport(phrases_[k]);
      tail_end_[k] = PhraseTailEnd(phrases_[k]);
    }
    IndexSupports();
    PhrasesFromCache(phrases_, comp_);
    exact_phrases_ = true;
    prefix_upto_ = kNoPrefix;
    FullTerms();
    undo_.command = -1;
    return Error();
  }
  const PhraseCommand& now = phrases[changed];
  if (SamePhrase(now, phrases_[changed])) return Error();
  if (undo_.command == changed && SamePhrase(now, undo_.phrase)) {
    phrases_[changed] = now;
    support_[changed] = undo_.support;
    tail_end_[changed] = undo_.tail_end;
    exact_phrases_ = undo_.exact;
    sorted_ = undo_.sorted;
    RestoreFrames();
    return Error();
  }
  undo_.command = changed;
  undo_.phrase = phrases_[changed];
  undo_.support = support_[changed];
  undo_.tail_end = tail_end_[changed];
  undo_.exact = exact_phrases_;
  undo_.sorted = sorted_;
  exact_phrases_ = false;
  const long long tail_before = tail_end_[changed];
  const Span before = support_[changed];
  phrases_[changed] = now;
  support_[changed] = PhraseSupport(now);
  tail_end_[changed] = PhraseTailEnd(now);
  const Span after = support_[changed];
  NoteSupport(changed);
  long long lo = std::min(before.lo, after.lo), hi = std::max(before.hi, after.hi);
  if (before.lo >= before.hi) lo = after.lo, hi = after.hi;
  if (after.lo >= after.hi) lo = before.lo, hi = before.hi;
  hi = std::min(hi, std::max(tail_before, tail_end_[changed]));
  KeepFrames(lo, hi);
  if (lo >= hi) return Error();

  // The covering commands in list order; their tails below the tolerance are left out.
  // The sum of those before the changed one is the same for all its trials.
  PrefixUpTo(changed, lo);
  std::copy(prefix_.begin() + lo, prefix_.begin() + hi, comp_.begin() + lo);
  for (std::size_t k = static_cast<std::size_t>(changed); k < count; ++k) {
    // With supports starting in list order, the later commands start past hi.
    if (sorted_ && support_[k].lo >= hi) break;
    const long long from = std::max(lo, support_[k].lo);
    const long long to = std::min({hi, support_[k].hi, tail_end_[k]});
    if (from < to) AddPhrase(phrases_[k], from, to, comp_);
  }
  UpdateTerms(lo, hi);
  return Error();
}

}  // namespace extract
