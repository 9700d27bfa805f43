/*
 * Keeps the last tone and phrase curves and, when commands change, recomputes only the responses
 * concerned. For each component it holds a sum without a limited set of held-out commands; an
 * evaluation copies that sum and adds the held-out ones at their present values, so moving the
 * same command again leaves the sum alone. HoldOutChanges compares the input with the last
 * snapshot and takes newly changed commands out of the sums. Where that cannot be done,
 * EvaluateFull rebuilds curves, sums and snapshots.
 */
#include "core/component_cache.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Exact comparison, so a NaN field makes a command differ even from its own snapshot;
// HoldOutChanges then finds it not finite and asks for a full evaluation.
bool Same(const ToneCmd& a, const ToneCmd& b) {
  return a.T1 == b.T1 && a.T2 == b.T2 && a.At12 == b.At12 && a.T3 == b.T3 && a.T4 == b.T4 &&
         a.At34 == b.At34 && a.beta == b.beta;
}

bool Same(const PhraseCmd& a, const PhraseCmd& b) {
  return a.T0 == b.T0 && a.T0e == b.T0e && a.Ap == b.Ap && a.alpha == b.alpha;
}

// An infinite response could not be taken out of a sum again, as infinity minus infinity is NaN.
bool Finite(const ToneCmd& c) {
  return std::isfinite(c.T1) && std::isfinite(c.T2) && std::isfinite(c.At12) &&
         std::isfinite(c.T3) && std::isfinite(c.T4) && std::isfinite(c.At34) &&
         std::isfinite(c.beta);
}

bool Finite(const PhraseCmd& c) {
  return std::isfinite(c.T0) && std::isfinite(c.T0e) && std::isfinite(c.Ap) &&
         std::isfinite(c.alpha);
}

// Past the ceiling by this much, the computed tone response stays at the ceiling for good
// (its rounding is some 1e-16).
constexpr double kCeilingMargin = 1e-9;
constexpr int kStopSearchSteps = 64;

// The delay x after which the tone response of beta is held at the ceiling gamma for every
// later x, s; infinity when it never is (a ceiling at or above 1, beta not positive).
double CeilingDelayS(double beta, double gamma) {
  const double target = gamma + kCeilingMargin;
  if (!(beta > 0.0) || !(target < 1.0)) return INFINITY;
  const auto rising = [beta](double x) { return 1.0 - (1.0 + beta * x) * std::exp(-beta * x); };
  double lo = 0.0;
  // With beta 20 and gamma 0.9, hi doubles from 0.05 (response 0.264) over 0.1 (0.594) to 0.2
  // (0.908); halving the span from 0.1 to 0.2 then ends near 0.1945 s.
  double hi = 1.0 / beta;
  int steps = 0;
  while (rising(hi) < target) {
    lo = hi;
    hi *= 2.0;
    if (++steps == kStopSearchSteps) return INFINITY;
  }
  // hi stays on the side where the target is reached, so the delay is not too short; one slightly
  // too long only costs a few more rows.
  for (int k = 0; k < kStopSearchSteps; ++k) {
    const double mid = 0.5 * (lo + hi);
    if (rising(mid) >= target) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

}  // namespace

// With neither tones nor phrases in scope, only the contours are rebuilt, for a changed Fb. A
// held-out evaluation leaves changes outside the scope undrawn, but their snapshot stays old, so a
// later call that covers them still finds them. The next call overwrites the curves returned.
const ModelCurves& ComponentCache::Evaluate(const ModelParams& params,
                                            std::span<const double> timesS,
                                            ComponentUpdate::Kind scope) {
  using Kind = ComponentUpdate::Kind;
  const bool tones = scope == Kind::kAll || scope == Kind::kToneWindow;
  const bool phrases = scope == Kind::kAll || scope == Kind::kPhrase;
  // HoldOutChanges may fail after it has altered the sums, so false must lead to the full
  // evaluation, which replaces them.
  if (!m_valid || !HoldOutChanges(params, timesS, tones, phrases)) {
    EvaluateFull(params, timesS);
    return m_curves;
  }
  if (tones) {
    m_curves.tone = m_restTone;
    for (int pos : m_heldTones) AddTone(params, params.tones.ItemAt(pos), 1.0, m_curves.tone);
    // Must come after HoldOutChanges, which still needs the old values to subtract; the values now
    // drawn are those the next call compares with.
    SnapshotTones(params);
  }
  if (phrases) {
    m_curves.phrase = m_restPhrase;
    for (int pos : m_heldPhrases) AddPhrase(params.phrases.ItemAt(pos), 1.0, m_curves.phrase);
    SnapshotPhrases(params);
  }
  const double lnFb = std::log(params.Fb);
  const std::size_t n = m_times.size();
  m_curves.phraseContour.resize(n);
  m_curves.modelContour.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    m_curves.phraseContour[i] = lnFb + m_curves.phrase[i];
    m_curves.modelContour[i] = m_curves.phraseContour[i] + m_curves.tone[i];
  }
  m_lastUpdate = Update::kHeldOut;
  return m_curves;
}

void ComponentCache::EvaluateFull(const ModelParams& params, std::span<const double> timesS) {
  m_curves = EvaluateModelCurves(params, timesS, {}, {}, {});
  m_times.assign(timesS.begin(), timesS.end());
  // std::is_sorted alone can pass a list that holds NaN, on which the binary searches would go
  // wrong.
  m_sortedTimes =
      std::is_sorted(m_times.begin(), m_times.end()) &&
      std::all_of(m_times.begin(), m_times.end(), [](double t) { return !std::isnan(t); });
  m_gamma = params.gamma;
  m_restTone = m_curves.tone;
  m_restPhrase = m_curves.phrase;
  m_heldTones.clear();
  m_heldPhrases.clear();
  m_rebases = 0;
  SnapshotTones(params);
  SnapshotPhrases(params);
  m_valid = true;
  m_lastUpdate = Update::kFull;
}

void ComponentCache::SnapshotTones(const ModelParams& params) {
  const int tones = params.tones.Count();
  m_tones.resize(static_cast<std::size_t>(tones));
  m_toneRecords.resize(static_cast<std::size_t>(tones));
  // Positions count from 1, indices from 0. The address kept beside the value shows when a command
  // has changed places.
  for (int i = 1; i <= tones; ++i) {
    const ToneCmd& c = params.tones.ItemAt(i);
    m_tones[static_cast<std::size_t>(i - 1)] = c;
    m_toneRecords[static_cast<std::size_t>(i - 1)] = &c;
  }
}

void ComponentCache::SnapshotPhrases(const ModelParams& params) {
  const int phrases = params.phrases.Count();
  m_phrases.resize(static_cast<std::size_t>(phrases));
  m_phraseRecords.resize(static_cast<std::size_t>(phrases));
  for (int j = 1; j <= phrases; ++j) {
    const PhraseCmd& c = params.phrases.ItemAt(j);
    m_phrases[static_cast<std::size_t>(j - 1)] = c;
    m_phraseRecords[static_cast<std::size_t>(j - 1)] = &c;
  }
}

// On true, the sums lack exactly the commands listed as held out, and each command in scope that
// changed is among them.
bool ComponentCache::HoldOutChanges(const ModelParams& params, std::span<const double> timesS,
                                    bool tones, bool phrases) {
  // This compares the lengths too. A NaN time never equals itself and so means a full evaluation
  // each time.
  if (!std::equal(timesS.begin(), timesS.end(), m_times.begin(), m_times.end())) return false;
  // gamma shapes every tone response (a NaN ceiling never compares equal: always full).
  if (tones &&
      (!(params.gamma == m_gamma) || params.tones.Count() != static_cast<int>(m_tones.size()))) {
    return false;
  }
  if (phrases && params.phrases.Count() != static_cast<int>(m_phrases.size())) return false;

  std::vector<int> newTones;
  std::vector<int> newPhrases;
  std::vector<bool> changedTone(m_tones.size(), false);
  std::vector<bool> changedPhrase(m_phrases.size(), false);
  for (int i = 1; tones && i <= params.tones.Count(); ++i) {
    const ToneCmd& c = params.tones.ItemAt(i);
    const std::size_t k = static_cast<std::size_t>(i - 1);
    if (&c != m_toneRecords[k]) return false;  // a command moved in the list
    if (Same(c, m_tones[k])) continue;
    if (!Finite(c) || !Finite(m_tones[k])) return false;
    changedTone[k] = true;
    if (std::find(m_heldTones.begin(), m_heldTones.end(), i) == m_heldTones.end()) {
      newTones.push_back(i);
    }
  }
  for (int j = 1; phrases && j <= params.phrases.Count(); ++j) {
    const PhraseCmd& c = params.phrases.ItemAt(j);
    const std::size_t k = static_cast<std::size_t>(j - 1);
    if (&c != m_phraseRecords[k]) return false;
    if (Same(c, m_phrases[k])) continue;
    if (!Finite(c) || !Finite(m_phrases[k])) return false;
    changedPhrase[k] = true;
    if (std::find(m_heldPhrases.begin(), m_heldPhrases.end(), j) == m_heldPhrases.end()) {
      newPhrases.push_back(j);
    }
  }
  const int added = static_cast<int>(newTones.size() + newPhrases.size());
  if (added == 0) return true;
  // Each subtraction can leave a rounding residue in the sums, so their number between two full
  // evaluations is bounded.
  m_rebases += added;
  if (m_rebases > kMaxRebases || added > kMaxHeldOut) return false;

  // Room for the new ones: held-out commands that stayed as they were go back into the
  // sums, at their present values (those of the last evaluation).
  auto foldBack = [&](auto& held, const std::vector<bool>& changed, auto add) {
    for (auto it = held.begin(); it != held.end() && HeldOutCount() + added > kMaxHeldOut;) {
      // A changed command must stay out, since its snapshot is no longer the value to draw.
      if (changed[static_cast<std::size_t>(*it - 1)]) {
        ++it;
        continue;
      }
      if (!add(*it)) return false;
      it = held.erase(it);
    }
    return true;
  };
  if (!foldBack(m_heldTones, changedTone,
                [&](int pos) { return AddTone(params, m_tones[pos - 1], 1.0, m_restTone); }) ||
      !foldBack(m_heldPhrases, changedPhrase,
                [&](int pos) { return AddPhrase(m_phrases[pos - 1], 1.0, m_restPhrase); })) {
    return false;
  }
  if (HeldOutCount() + added > kMaxHeldOut) return false;

  // The old responses of the newly held-out commands leave the sums.
  for (int pos : newTones) {
    // m_tones still holds the values of the last evaluation, which are the ones in the sum;
    // subtracting the present values would leave a remainder.
    if (!AddTone(params, m_tones[pos - 1], -1.0, m_restTone)) return false;
    m_heldTones.push_back(pos);
  }
  for (int pos : newPhrases) {
    if (!AddPhrase(m_phrases[pos - 1], -1.0, m_restPhrase)) return false;
    m_heldPhrases.push_back(pos);
  }
  return true;
}

bool ComponentCache::AddTone(const ModelParams& params, const ToneCmd& c, double sign,
                             std::vector<double>& sums) const {
  const std::size_t n = m_times.size();
  bool finite = true;
  // One part: a * (R(t - ta) - R(t - tb)), exactly 0 before both edges and once both
  // responses are held at the ceiling.
  auto addPart = [&](double ta, double tb, double a, double stopDelayS) {
    std::size_t from = 0;
    // Sorted times let the rows before the earlier edge be skipped; std::min also covers an offset
    // dragged before its onset.
    if (m_sortedTimes) {
      from = static_cast<std::size_t>(
          std::lower_bound(m_times.begin(), m_times.end(), std::min(ta, tb)) - m_times.begin());
    }
    const double later = std::max(ta, tb);
    for (std::size_t i = from; i < n; ++i) {
      const double t = m_times[i];
      // From here on both responses sit at the ceiling and cancel: with edges at 1.0 and 1.3 s and
      // a delay of 0.1945 s, from 1.4945 s on. Unsorted times may still hold an earlier row, so
      // they run to the end.
      if (m_sortedTimes && t - later >= stopDelayS) break;
      const double v =
          sign * (a * (params.ToneResponse(t - ta, c.beta) - params.ToneResponse(t - tb, c.beta)));
      finite = finite && std::isfinite(v);
      sums[i] += v;
    }
  };
  // Parts of amplitude 0 add nothing (ModelParams::ToneComponent skips them).
  if (c.At12 == 0.0 && c.At34 == 0.0) return true;
  const double stopDelayS = CeilingDelayS(c.beta, params.gamma);
  if (c.At12 != 0.0) addPart(c.T1, c.T2, c.At12, stopDelayS);
  if (c.At34 != 0.0) addPart(c.T3, c.T4, c.At34, stopDelayS);
  return finite;
}

bool ComponentCache::AddPhrase(const PhraseCmd& c, double sign, std::vector<double>& sums) const {
  std::size_t from = 0;
  std::size_t to = m_times.size();
  if (m_sortedTimes) {
    // lower_bound keeps a row at T0 and upper_bound one at T0e, so both ends count; with T0e
    // before T0 the loop does not run.
    from = static_cast<std::size_t>(std::lower_bound(m_times.begin(), m_times.end(), c.T0) -
                                    m_times.begin());
    to = static_cast<std::size_t>(std::upper_bound(m_times.begin(), m_times.end(), c.T0e) -
                                  m_times.begin());
  }
  bool finite = true;
  for (std::size_t i = from; i < to; ++i) {
    const double t = m_times[i];
    // Matters for unsorted times, where the loop covers the whole list.
    if (!(t <= c.T0e)) continue;
    const double v = sign * (c.Ap * PhraseResponse(t - c.T0, c.alpha));
    finite = finite && std::isfinite(v);
    sums[i] += v;
  }
  return finite;
}

}  // namespace editor
