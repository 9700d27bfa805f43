/*
 * Checks how model parameters become curves over a list of times, how little of them is recomputed
 * during a drag, and how commands become outlines to plot. PlanComponentUpdate turns the editing
 * state into a ComponentUpdate; EvaluateModelCurves takes such an update with the cached tone and
 * phrase rows and works out the rest. The tests feed the two separately, so a failure points at
 * one of them. Contours are in ln Hz: ln Fb plus phrase is the phrase contour, and adding tone
 * gives the model contour. RmsDeviationHz goes back from ln to Hz to compare the model with
 * measured F0.
 */
#include "core/model_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/handles.h"

namespace editor {
namespace {

using Kind = ComponentUpdate::Kind;

// Fb 100 Hz; one phrase command at 0 s (Ap 0.5, alpha 2) ending at 3 s; one tone command
// from 1 to 2 s (At12 0.4, beta 20) under the default ceiling 0.9.
ModelParams OnePhraseOneTone() {
  ModelParams p;
  p.Fb = 100.0;
  p.phrases.InsertFull(PhraseCmd{0.0, 3.0, 0.5, 2.0});
  // The three zeros are T3, T4 and At34, so this tone has a first part only.
  p.tones.InsertFull(ToneCmd{1.0, 2.0, 0.4, 0.0, 0.0, 0.0, 20.0});
  return p;
}

// Component values expected at one time, without ln Fb, which the test adds itself.
struct CurvePoint {
  double timeS;
  double tone;
  double phrase;
};
// Worked by hand: phrase 0.5 * 4 x e^(-2x); tone 0.4 * min(1 - (1 + 20x) e^(-20x), 0.9).
const CurvePoint kKnownPoints[] = {
    {-0.5, 0.0, 0.0},                 // before both commands
    {0.5, 0.0, 0.36787944117144233},  // the phrase response peaks at 1/alpha: Ap alpha / e
    {1.05, 0.10569644706284614, 0.257158499331262},  // 0.4 (1 - 2/e)
    {1.9, 0.36, 0.08500893305342928},                // the tone response is held at the ceiling
    {4.0, 0.0, 0.0},  // onset and offset responses cancel at the ceiling; phrase ended
};

TEST(ModelCurves, KnownCommandsGiveKnownCurves) {
  const ModelParams p = OnePhraseOneTone();
  std::vector<double> times;
  for (const CurvePoint& c : kKnownPoints) times.push_back(c.timeS);
  // With both caches empty no row can be reused, so tone and phrase are computed in full.
  const ModelCurves curves = EvaluateModelCurves(p, times, {}, {}, {});
  // ASSERT rather than EXPECT stops the test on a wrong length, before the loop indexes the
  // curves.
  ASSERT_EQ(curves.tone.size(), times.size());
  ASSERT_EQ(curves.modelContour.size(), times.size());
  // ln of Fb = 100, the level both contours rest on.
  const double lnFb = 4.605170185988092;
  for (std::size_t i = 0; i < times.size(); ++i) {
    SCOPED_TRACE(times[i]);
    EXPECT_NEAR(curves.tone[i], kKnownPoints[i].tone, 1e-12);
    EXPECT_NEAR(curves.phrase[i], kKnownPoints[i].phrase, 1e-12);
    EXPECT_NEAR(curves.phraseContour[i], lnFb + kKnownPoints[i].phrase, 1e-12);
    EXPECT_NEAR(curves.modelContour[i], lnFb + kKnownPoints[i].phrase + kKnownPoints[i].tone,
                1e-12);
  }
}

TEST(ModelCurves, PartialUpdatesTakeTheOtherRowsFromTheCache) {
  const ModelParams p = OnePhraseOneTone();
  // 0.5 and 3.0 sit exactly on the ends of the tone window used below, 0.4 and 3.1 just outside
  // it.
  const std::vector<double> times{0.0, 0.4, 0.5, 1.5, 3.0, 3.1};
  // Stale values that no evaluation gives, so that a row taken from the cache shows.
  const std::vector<double> toneCache(times.size(), 7.0);
  const std::vector<double> phraseCache(times.size(), -7.0);
  const ModelCurves full = EvaluateModelCurves(p, times, {}, {}, {});

  {
    SCOPED_TRACE("base line drag: both from the cache, the contours on the new Fb");
    const ModelCurves c = EvaluateModelCurves(p, times, {Kind::kNone}, toneCache, phraseCache);
    EXPECT_EQ(c.tone, toneCache);
    EXPECT_EQ(c.phrase, phraseCache);
    // At 0 s the cached 7 and -7 cancel, which leaves ln 100 from the Fb passed in. The contours
    // are summed again even when both components come from the cache.
    EXPECT_DOUBLE_EQ(c.modelContour[0], std::log(100.0) + 7.0 - 7.0);
  }
  {
    SCOPED_TRACE(
        "tone drag: tone rows in [0.5, 3.0] (ends included) anew, the phrase from the cache");
    const ModelCurves c =
        EvaluateModelCurves(p, times, {Kind::kToneWindow, 0.5, 3.0}, toneCache, phraseCache);
    // The fresh rows are 0 at 0.5 s, before the onset; 0.36 at 1.5 s, held at the ceiling (0.4 *
    // 0.9); and 0 at 3.0 s, where onset and offset cancel. None of them equals 7, so a stale row
    // would show.
    EXPECT_EQ(c.tone,
              (std::vector<double>{7.0, 7.0, full.tone[2], full.tone[3], full.tone[4], 7.0}));
    EXPECT_EQ(c.phrase, phraseCache);
  }
  {
    SCOPED_TRACE("phrase drag: the phrase anew, the tone from the cache");
    const ModelCurves c = EvaluateModelCurves(p, times, {Kind::kPhrase}, toneCache, phraseCache);
    EXPECT_EQ(c.tone, toneCache);
    EXPECT_EQ(c.phrase, full.phrase);
  }
  {
    SCOPED_TRACE("a cache of other rows is never read: everything anew");
    const std::vector<double> shortCache(times.size() - 1, 7.0);
    // Only the tone cache is short. Although kNone asks for no work and the phrase cache has the
    // right length, both components are recomputed: one unusable cache rules out the pair.
    const ModelCurves c = EvaluateModelCurves(p, times, {Kind::kNone}, shortCache, phraseCache);
    EXPECT_EQ(c.tone, full.tone);
    EXPECT_EQ(c.phrase, full.phrase);
  }
}

struct PlanCase {
  const char* name;
  EditState state;
  Kind kind;
};

// A dirty model or an unusable cache wins over a drag. Otherwise the drag flags decide, and the
// handle code counts only while the handle flag is set. A tone drag also needs the selected
// command, whose times give the window; a phrase drag does not.
TEST(ModelCurves, PlanRecomputesOnlyWhatADragChanges) {
  const ToneCmd dragged{1.2, 1.6, 0.3, 0.0, 0.0, 0.0, 20.0};
  // The arguments follow the field order of EditState. The returned state points at dragged, which
  // must outlive it.
  const auto state = [&](bool dirty, bool cache, bool baseline, bool handle, int code,
                         bool selected) {
    return EditState{dirty, cache, baseline, handle, code, selected ? &dragged : nullptr};
  };
  const PlanCase cases[] = {
      {"no drag", state(false, true, false, false, kNoHandle, true), Kind::kAll},
      {"base line", state(false, true, true, false, kNoHandle, true), Kind::kNone},
      {"tone corner", state(false, true, false, true, kHandleTopLeft, true), Kind::kToneWindow},
      {"tone boundary", state(false, true, false, true, kHandleBoundary, true), Kind::kToneWindow},
      {"tone handle, nothing selected", state(false, true, false, true, kHandleTop, false),
       Kind::kAll},
      {"phrase line", state(false, true, false, true, kHandlePhraseLine, false), Kind::kPhrase},
      {"phrase end", state(false, true, false, true, kHandlePhraseEnd, true), Kind::kPhrase},
      {"handle code kept after release", state(false, true, false, false, kHandleTop, true),
       Kind::kAll},
      {"dirty model while dragging", state(true, true, true, true, kHandleTop, true), Kind::kAll},
      {"cache of other rows", state(false, false, true, true, kHandleTop, true), Kind::kAll},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ComponentUpdate u = PlanComponentUpdate(c.state);
    EXPECT_EQ(u.kind, c.kind);
    if (u.kind == Kind::kToneWindow) {
      EXPECT_DOUBLE_EQ(u.fromS, 0.7);  // T1 - 0.5
      EXPECT_DOUBLE_EQ(u.toS, 2.6);    // T2 + 1.0
    }
  }
}

// In both lists the command inserted second starts earlier, so the expected points also show that
// outlines follow time order, not insertion order.
TEST(ModelCurves, CommandShapes) {
  ToneCmdList tones;
  tones.InsertFull(ToneCmd{1.2, 1.6, 0.2, 2.0, 2.2, 0.1, 15.0});
  tones.InsertFull(ToneCmd{0.4, 0.7, 0.3, 0.0, 0.0, 0.0, 20.0});
  // Each tone command gives eight points, two pulses of four: up at the start, along the top, down
  // at the end. A second part that is all zeros still gives its four points at the origin, so the
  // count per command stays the same.
  const Polyline t = ToneShapes(tones);
  EXPECT_EQ(t.x, (std::vector<double>{0.4, 0.4, 0.7, 0.7, 0, 0, 0, 0,  //
                                      1.2, 1.2, 1.6, 1.6, 2.0, 2.0, 2.2, 2.2}));
  EXPECT_EQ(t.y, (std::vector<double>{0, 0.3, 0.3, 0, 0, 0, 0, 0,  //
                                      0, 0.2, 0.2, 0, 0, 0.1, 0.1, 0}));

  PhraseCmdList phrases;
  phrases.InsertFull(PhraseCmd{1.5, 2.8, -0.3, 3.0});
  phrases.InsertFull(PhraseCmd{0.1, 2.5, 0.5, 2.0});
  // A phrase command is a vertical stroke at T0: zero, Ap, zero again. T0e does not enter.
  const Polyline p = PhraseShapes(phrases);
  EXPECT_EQ(p.x, (std::vector<double>{0.1, 0.1, 0.1, 1.5, 1.5, 1.5}));
  EXPECT_EQ(p.y, (std::vector<double>{0, 0.5, 0, 0, -0.3, 0}));

  // Positions start at 1, so this is the command at 1.5 s. Its mark runs from Ap to zero at T0,
  // along zero to T0e = 2.8, then up to 0.15, although Ap is negative.
  const Polyline mark = PhraseSelectionShape(phrases.ItemAt(2));
  EXPECT_EQ(mark.x, (std::vector<double>{1.5, 1.5, 2.8, 2.8}));
  EXPECT_EQ(mark.y, (std::vector<double>{-0.3, 0, 0, 0.15}));

  EXPECT_TRUE(ToneShapes(ToneCmdList{}).x.empty());
  EXPECT_TRUE(PhraseShapes(PhraseCmdList{}).y.empty());
}

struct RmsCase {
  const char* name;
  std::vector<double> f0Hz;
  std::vector<double> modelHz;
  double rmsHz;
};

// The divisor is the number of counted frames plus 0.1: two frames 10 Hz off give 200 / 2.1, one
// gives 100 / 1.1. With no counted frame that quotient is 0 / 0.1 = 0, not 0 / 0.
TEST(ModelCurves, RmsDeviationOverVoicedFrames) {
  const RmsCase cases[] = {
      {"model on the data", {120, 130}, {120, 130}, 0.0},
      {"plus and minus 10 Hz", {130, 120}, {120, 130}, 9.759000729485331},  // sqrt(200/2.1)
      {"unvoiced and 1 Hz frames do not count", {0, 1, 110}, {100, 100, 100}, 9.534625892455923},
      {"no F0 rows", {}, {100, 120}, 0.0},
      {"only the rows both hold", {110}, {100, 500}, 9.534625892455923},  // sqrt(100/1.1)
  };
  for (const RmsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> lnModel;
    // The function takes the model in ln Hz; the cases hold Hz because it is easier to read.
    for (double hz : c.modelHz) lnModel.push_back(std::log(hz));
    EXPECT_NEAR(RmsDeviationHz(c.f0Hz, lnModel), c.rmsHz, 1e-9);
  }
}

}  // namespace
}  // namespace editor
