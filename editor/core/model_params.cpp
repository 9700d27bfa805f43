/*
 * Keeps commands in start order over a fixed pool and sums their responses into ln F0. Ordering
 * touches only the one-byte pool indices in m_order, while unused indices wait on a stack, so each
 * index is either listed or free. The component sums walk the lists through ItemAt for each time
 * asked.
 */
#include "core/model_params.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace editor {

template <typename Cmd>
Cmd& CommandList<Cmd>::ItemAt(int pos) {
  if (pos < 1 || pos > m_count) {
    throw std::out_of_range("command position " + std::to_string(pos) + " of " +
                            std::to_string(m_count));
  }
  return m_pool[m_order[pos - 1]];
}

template <typename Cmd>
const Cmd& CommandList<Cmd>::ItemAt(int pos) const {
  // The other overload changes nothing itself, so the cast only shares its range check.
  return const_cast<CommandList*>(this)->ItemAt(pos);
}

template <typename Cmd>
int CommandList<Cmd>::InsertFull(const Cmd& cmd) {
  if (m_freeCount == 0) return 0;
  const double start = StartTime(cmd);
  // The comparison is strict: with starts 1, 2 and 2, a new start of 2 stops at slot 1 and gets
  // position 2.
  int index = 0;  // 0-based slot of the new command
  while (index < m_count && StartTime(m_pool[m_order[index]]) < start) ++index;
  const std::uint8_t record = m_free[--m_freeCount];
  m_pool[record] = cmd;
  // Runs from the end down so that each index is copied before it is overwritten.
  for (int k = m_count; k > index; --k) m_order[k] = m_order[k - 1];
  m_order[index] = record;
  ++m_count;
  return index + 1;
}

template <typename Cmd>
int CommandList<Cmd>::RemoveAt(int pos) {
  if (pos < 1 || pos > m_count) return 0;
  const std::uint8_t record = m_order[pos - 1];
  for (int k = pos - 1; k + 1 < m_count; ++k) m_order[k] = m_order[k + 1];
  --m_count;
  // The freed record is the next one handed out, so a reference kept to the removed command would
  // then show another command.
  m_free[m_freeCount++] = record;
  return m_count;
}

template <typename Cmd>
void CommandList<Cmd>::Clear() {
  m_count = 0;
  m_freeCount = kCapacity;
  // Hand out low records first, so a fresh list fills the pool in order.
  for (int k = 0; k < kCapacity; ++k) m_free[k] = static_cast<std::uint8_t>(kCapacity - 1 - k);
}

// The member templates are defined in this file and the header declares these instantiations
// extern, so another command type needs its own line here.
template class CommandList<PhraseCmd>;
template class CommandList<ToneCmd>;

int PhraseCmdList::InsertAt(double t) {
  return InsertFull(PhraseCmd{t, 0.0, kInsertAp, defaultAlpha});
}

int ToneCmdList::InsertAt(double t) {
  return InsertFull(ToneCmd{t, t + kInsertLengthS, kInsertAt12, 0.0, 0.0, 0.0, defaultBeta});
}

double PhraseResponse(double x, double alpha) {
  if (x < 0.0) return 0.0;
  // Peaks at x = 1 / alpha with height alpha / e: for alpha 2, about 0.736 at 0.5 s.
  return alpha * alpha * x * std::exp(-alpha * x);
}

double ModelParams::ToneResponse(double x, double beta) const {
  if (x < 0.0) return 0.0;
  const double v = 1.0 - (1.0 + beta * x) * std::exp(-beta * x);
  // With beta 20 and gamma 0.9, x = 0.05 gives 0.264, while x = 0.2 gives 0.908 and is cut to 0.9.
  return v < gamma ? v : gamma;
}

double ModelParams::PhraseComponent(double t) const {
  double sum = 0.0;
  for (int i = 1; i <= phrases.Count(); ++i) {
    const PhraseCmd& c = phrases.ItemAt(i);
    if (t <= c.T0e) sum += c.Ap * PhraseResponse(t - c.T0, c.alpha);
  }
  return sum;
}

double ModelParams::ToneComponent(double t) const {
  double sum = 0.0;
  for (int j = 1; j <= tones.Count(); ++j) {
    const ToneCmd& c = tones.ItemAt(j);
    // A part with amplitude 0 is skipped rather than multiplied, so that it adds
    // nothing even where its responses are not finite (negative beta).
    if (c.At12 != 0.0) {
      sum += c.At12 * (ToneResponse(t - c.T1, c.beta) - ToneResponse(t - c.T2, c.beta));
    }
    if (c.At34 != 0.0) {
      sum += c.At34 * (ToneResponse(t - c.T3, c.beta) - ToneResponse(t - c.T4, c.beta));
    }
  }
  return sum;
}

double ModelParams::LnF0(double t) const {
  return std::log(Fb) + PhraseComponent(t) + ToneComponent(t);
}

void ModelParams::ResetModel() {
  Fb = kDefaultFb;
  gamma = kDefaultGamma;
  phrases.Clear();
  tones.Clear();
}

}  // namespace editor
