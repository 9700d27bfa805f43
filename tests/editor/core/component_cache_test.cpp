#include "core/component_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/handles.h"

namespace editor {
namespace {

using Update = ComponentCache::Update;

constexpr double kTolerance = 1e-12;

std::vector<double> Rows(int n, double stepS = 0.01, double startS = 0.0) {
  std::vector<double> t(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = startS + i * stepS;
  return t;
}

// Every curve of the cache against a full evaluation, relative to the larger of the
// value and 1 (components and contours are natural-log values of order 1).
void ExpectSameAsFull(const ModelCurves& got, const ModelParams& p, std::span<const double> t) {
  const ModelCurves full = EvaluateModelCurves(p, t, {}, {}, {});
  const std::pair<const std::vector<double>*, const std::vector<double>*> curves[] = {
      {&got.tone, &full.tone},
      {&got.phrase, &full.phrase},
      {&got.phraseContour, &full.phraseContour},
      {&got.modelContour, &full.modelContour}};
  for (const auto& [a, b] : curves) {
    ASSERT_EQ(a->size(), b->size());
    for (std::size_t i = 0; i < a->size(); ++i) {
      const double scale = std::max(1.0, std::fabs((*b)[i]));
      if (std::isnan((*b)[i])) {
        EXPECT_TRUE(std::isnan((*a)[i])) << "row " << i;
        continue;
      }
      ASSERT_LE(std::fabs((*a)[i] - (*b)[i]), kTolerance * scale)
          << "row " << i << " at " << t[i] << " s: " << (*a)[i] << " vs " << (*b)[i];
    }
  }
}

// Commands spread over the rows as a loaded file has them: tones in order with gaps,
// some with a second part; phrases every few seconds, each ending late.
ModelParams ManyCommands(std::mt19937& rng, double lengthS, int tones, int phrases) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  ModelParams p;
  p.Fb = 80.0 + 100.0 * unit(rng);
  const double toneStep = lengthS / tones;
  for (int i = 0; i < tones; ++i) {
    const double t1 = i * toneStep + 0.1 * toneStep * unit(rng);
    const double t2 = t1 + (0.3 + 0.5 * unit(rng)) * toneStep;
    const bool second = unit(rng) < 0.3;
    p.tones.InsertFull({t1, t2, 0.6 * unit(rng) - 0.1, second ? t1 + 0.05 : 0.0,
                        second ? t2 + 0.2 : 0.0, second ? 0.2 * unit(rng) : 0.0,
                        5.0 + 30.0 * unit(rng)});
  }
  const double phraseStep = lengthS / phrases;
  for (int j = 0; j < phrases; ++j) {
    const double t0 = j * phraseStep - 0.3 + 0.2 * unit(rng);
    p.phrases.InsertFull({t0, t0 + (0.5 + 5.0 * unit(rng)) * phraseStep, 1.2 * unit(rng) - 0.2,
                          0.5 + 3.0 * unit(rng)});
  }
  return p;
}

struct RandomEditCase {
  const char* name;
  double gamma;  // 0.9 holds the tone responses at a ceiling; 1.0 never does
  friend void PrintTo(const RandomEditCase& c, std::ostream* os) { *os << c.name; }
};

class ComponentCacheRandomEdits : public ::testing::TestWithParam<RandomEditCase> {};

// Random drags of every handle (several steps each, as a mouse gives them), base line
// drags, and now and then an edit that changes the list or the ceiling: after every step
// the kept curves equal a full evaluation, and the later steps of a drag hold the command
// out rather than evaluate in full.
TEST_P(ComponentCacheRandomEdits, EqualAFullEvaluationAfterEveryStep) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  constexpr double kLengthS = 20.0;
  const std::vector<double> t = Rows(2000);
  ModelParams p = ManyCommands(rng, kLengthS, 40, 12);
  p.gamma = GetParam().gamma;
  ComponentCache cache;
  ExpectSameAsFull(cache.Evaluate(p, t), p, t);
  EXPECT_EQ(cache.LastUpdate(), Update::kFull);

  int heldOutSteps = 0;
  int fullLaterSteps = 0;
  for (int drag = 0; drag < 150; ++drag) {
    const double kind = unit(rng);
    SCOPED_TRACE("drag " + std::to_string(drag) + " kind " + std::to_string(kind));
    if (kind < 0.05) {
      // An edit of another sort: a command inserted or removed, or a new ceiling.
      if (unit(rng) < 0.5 && p.tones.Count() > 1) {
        p.tones.RemoveAt(1 + static_cast<int>(unit(rng) * p.tones.Count()) % p.tones.Count());
      } else if (unit(rng) < 0.5) {
        p.phrases.InsertAt(kLengthS * unit(rng));
      } else {
        p.gamma = p.gamma == 1.0 ? 0.9 : 1.0;
      }
      ExpectSameAsFull(cache.Evaluate(p, t), p, t);
      continue;
    }
    const int steps = 1 + static_cast<int>(unit(rng) * 8);
    for (int s = 0; s < steps; ++s) {
      if (kind < 0.15) {
        p.Fb *= 0.9 + 0.2 * unit(rng);
      } else if (kind < 0.6) {
        const int pos = 1 + static_cast<int>(unit(rng) * p.tones.Count()) % p.tones.Count();
        const int code = static_cast<int>(unit(rng) * (kHandleRight2 + 1));
        const ToneCmd& c = p.tones.ItemAt(pos);
        DragToneHandle(p.tones, pos, code, c.T1 + (unit(rng) - 0.3) * 0.5, unit(rng) - 0.2, c.T1);
      } else {
        const int pos = 1 + static_cast<int>(unit(rng) * p.phrases.Count()) % p.phrases.Count();
        const int code = kHandlePhraseTop + static_cast<int>(unit(rng) * 3);
        const PhraseCmd& c = p.phrases.ItemAt(pos);
        const double at = code == kHandlePhraseEnd ? c.T0e : c.T0;
        DragPhraseHandle(p.phrases, pos, code, at + (unit(rng) - 0.5) * 1.0, unit(rng) - 0.2,
                         kLengthS);
      }
      ExpectSameAsFull(cache.Evaluate(p, t), p, t);
      if (s > 0) {
        heldOutSteps += cache.LastUpdate() == Update::kHeldOut;
        fullLaterSteps += cache.LastUpdate() == Update::kFull;
      }
    }
  }
  EXPECT_GT(heldOutSteps, 250);
  // Only the bound on the subtractions (kMaxRebases) starts over inside a drag.
  EXPECT_LE(fullLaterSteps, 2);
}

INSTANTIATE_TEST_SUITE_P(Ceilings, ComponentCacheRandomEdits,
                         ::testing::Values(RandomEditCase{"ceiling 0.9", 0.9},
                                           RandomEditCase{"no ceiling", 1.0}),
                         [](const auto& info) { return info.index == 0 ? "Held" : "NotHeld"; });

// A tone response that never reaches the ceiling (gamma 1, slow beta) still differs from
// 0 long after the command; a drag must not leave its old tail behind.
TEST(ComponentCache, SlowToneTailIsRecomputedToTheLastRow) {
  ModelParams p;
  p.gamma = 1.0;
  p.tones.InsertFull({0.5, 0.7, 0.5, 0.0, 0.0, 0.0, 2.0});
  const std::vector<double> t = Rows(1000);
  ComponentCache cache;
  cache.Evaluate(p, t);
  p.tones.ItemAt(1).At12 = 0.4;
  const ModelCurves& c = cache.Evaluate(p, t);
  EXPECT_EQ(cache.LastUpdate(), Update::kHeldOut);
  ExpectSameAsFull(c, p, t);
  EXPECT_NE(c.tone.back(), 0.0);
}

// A command whose response is not finite (a negative beta overflows) is never taken off
// the kept sums, where it would leave NaN behind once it is dragged back to sense.
TEST(ComponentCache, ResponseThatIsNotFiniteIsNeverSubtracted) {
  ModelParams p;
  p.tones.InsertFull({0.5, 0.7, 0.5, 0.0, 0.0, 0.0, -2000.0});
  p.tones.InsertFull({1.5, 1.7, 0.5, 0.0, 0.0, 0.0, 20.0});
  const std::vector<double> t = Rows(300);
  ComponentCache cache;
  cache.Evaluate(p, t);
  p.tones.ItemAt(1).beta = 20.0;
  ExpectSameAsFull(cache.Evaluate(p, t), p, t);
  EXPECT_TRUE(std::isfinite(cache.Curves().tone.back()));
}

// A component a drag does not change is kept as it was, even when its commands changed
// meanwhile; the next evaluation that includes it catches up.
TEST(ComponentCache, KeptComponentCatchesUpAtTheNextEvaluationOfIt) {
  using Kind = ComponentUpdate::Kind;
  std::mt19937 rng(5);
  ModelParams p = ManyCommands(rng, 5.0, 8, 3);
  const std::vector<double> t = Rows(500);
  ComponentCache cache;
  const ModelCurves before = cache.Evaluate(p, t);
  p.tones.ItemAt(2).At12 += 0.3;
  p.phrases.ItemAt(1).Ap += 0.2;
  p.Fb = 170.0;
  const ModelCurves& kept = cache.Evaluate(p, t, Kind::kNone);
  EXPECT_EQ(kept.tone, before.tone);
  EXPECT_EQ(kept.phrase, before.phrase);
  EXPECT_DOUBLE_EQ(kept.modelContour[100], std::log(170.0) + before.phrase[100] + before.tone[100]);

  p.phrases.ItemAt(2).T0e += 0.4;
  const ModelCurves& phraseOnly = cache.Evaluate(p, t, Kind::kPhrase);
  EXPECT_EQ(phraseOnly.tone, before.tone);
  EXPECT_EQ(cache.LastUpdate(), Update::kHeldOut);
  ExpectSameAsFull(cache.Evaluate(p, t, Kind::kToneWindow), p, t);
  EXPECT_EQ(cache.LastUpdate(), Update::kHeldOut);
}

struct FullCase {
  const char* name;
  void (*edit)(ModelParams&, std::vector<double>&);
};

// Edits after which the kept sums do not fit: the evaluation starts over.
TEST(ComponentCache, EditsOtherThanDragsEvaluateInFull) {
  const FullCase cases[] = {
      {"other rows", [](ModelParams&, std::vector<double>& t) { t.back() += 0.001; }},
      {"fewer rows", [](ModelParams&, std::vector<double>& t) { t.pop_back(); }},
      {"new ceiling", [](ModelParams& p, std::vector<double>&) { p.gamma = 0.8; }},
      {"tone removed", [](ModelParams& p, std::vector<double>&) { p.tones.RemoveAt(1); }},
      {"phrase inserted", [](ModelParams& p, std::vector<double>&) { p.phrases.InsertAt(0.2); }},
      {"list order changed",
       [](ModelParams& p, std::vector<double>&) {
         // The first command goes behind the second, into the same record.
         ToneCmd c = p.tones.ItemAt(1);
         p.tones.RemoveAt(1);
         c.T1 = p.tones.ItemAt(1).T1 + 0.01;
         c.T2 = c.T1 + 0.05;
         p.tones.InsertFull(c);
       }},
      {"too many commands at once",
       [](ModelParams& p, std::vector<double>&) {
         for (int i = 1; i <= p.tones.Count(); ++i) p.tones.ItemAt(i).At12 += 0.1;
       }},
  };
  std::mt19937 rng(7);
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelParams p = ManyCommands(rng, 5.0, 8, 3);
    std::vector<double> t = Rows(500);
    ComponentCache cache;
    cache.Evaluate(p, t);
    c.edit(p, t);
    ExpectSameAsFull(cache.Evaluate(p, t), p, t);
    EXPECT_EQ(cache.LastUpdate(), Update::kFull);
  }
}

// Dragging one command after another holds each out; the earlier ones go back into the
// sums when room is needed, and the rounding this gathers is bounded by a full evaluation
// every kMaxRebases commands.
TEST(ComponentCache, ManyDragsOfDifferentCommandsStayExact) {
  std::mt19937 rng(11);
  ModelParams p = ManyCommands(rng, 10.0, 30, 6);
  const std::vector<double> t = Rows(1000);
  ComponentCache cache;
  cache.Evaluate(p, t);
  int full = 0;
  for (int k = 0; k < 2 * ComponentCache::kMaxRebases + 10; ++k) {
    SCOPED_TRACE(k);
    const int pos = 1 + k % p.tones.Count();
    p.tones.ItemAt(pos).At12 += 0.01;
    ExpectSameAsFull(cache.Evaluate(p, t), p, t);
    EXPECT_LE(cache.HeldOutCount(), ComponentCache::kMaxHeldOut);
    full += cache.LastUpdate() == Update::kFull;
  }
  EXPECT_EQ(full, 2);
}

}  // namespace
}  // namespace editor
