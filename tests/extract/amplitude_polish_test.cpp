// The joint least-squares fit of the base frequency and the amplitudes that ends the
// refined mode.
#include "extract/stages/amplitude_polish.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "extract/contour_input.h"
#include "extract/model/model.h"
#include "support/capture.h"

namespace extract {
namespace {

constexpr int kFrames = 400;
constexpr float kLnFb = 4.5f;

PhraseCommand Phrase(float t0, float ap) {
  PhraseCommand p;
  p.T0 = t0;
  p.T0e = static_cast<float>(kFrames);
  p.Ap = ap;
  p.alpha = 0.02f;
  return p;
}

AccentCommand Accent(float t1, float t2, float aa) {
  AccentCommand a;
  a.T1 = t1;
  a.T2 = t2;
  a.Aa = aa;
  a.pol = aa < 0.0f ? -1 : 1;
  a.beta = 0.2f;
  return a;
}

// Two phrase commands and three accents (the last a fall), voiced throughout but for a gap
// at frames 200-229.
struct Truth {
  std::vector<PhraseCommand> phrases = {Phrase(-20.0f, 0.4f), Phrase(190.0f, 0.25f)};
  std::vector<AccentCommand> accents = {Accent(20.0f, 45.0f, 0.3f), Accent(120.0f, 150.0f, 0.15f),
                                        Accent(280.0f, 310.0f, -0.2f)};
};

bool Gap(int k) { return k >= 200 && k < 230; }

// A run whose lf0 is the model of truth, its lists a copy of truth's.
extract::Run RunOf(const Truth& truth) {
  extract::Run run;
  run.n_frames = kFrames;
  run.n_f0_start = 0;
  run.n_f0_stop = kFrames - 1;
  run.ln_fb = kLnFb;
  run.phrases = truth.phrases;
  run.accents = truth.accents;
  std::vector<float> phr(kFrames), acc(kFrames);
  PhraseComponent(truth.phrases, phr);
  AccentComponent(truth.accents, acc);
  run.lf0.resize(kFrames);
  run.f0_rec.resize(kFrames);
  run.phr_comp.assign(kFrames, 0.0f);
  run.acc_comp.assign(kFrames, 0.0f);
  for (int k = 0; k < kFrames; ++k) {
    run.f0_rec[k].voicing = Gap(k) ? 0.0f : 1.0f;
    run.lf0[k] = Gap(k) ? kUnvoicedMarker : kLnFb + phr[k] + acc[k];
  }
  return run;
}

// Each case spoils the starting amplitudes or the contour and expects the true amplitudes
// back: the coordinate searches leave the base and the phrase amplitudes traded against
// each other, octave errors and voicing edges pull a plain least-squares fit.
TEST(PolishAmplitudes, RecoversTheAmplitudesOfTheContour) {
  struct Case {
    const char* name;
    float fb_offset;    // added to the starting ln Fb
    float ap_factor;    // the starting Ap are these times the true ones
    int octave_frames;  // frames 60.. an octave down
    bool wild_edges;    // the frames next to the gap a fifth off
    bool fixed_fb;
    float tolerance;
  };
  const Case kCases[] = {
      {"base traded against the phrases", -0.08f, 1.4f, 0, false, false, 1e-3f},
      {"all amplitudes off", 0.05f, 0.5f, 0, false, false, 1e-3f},
      {"octave errors", -0.05f, 1.2f, 6, false, false, 0.02f},
      {"wild frames at the voicing edges", 0.0f, 1.0f, 0, true, false, 1e-4f},
      {"fixed base", 0.0f, 0.7f, 0, false, true, 1e-3f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Truth truth;
    extract::Run run = RunOf(truth);
    testing::CapturedIo io;
    run.io = io.io();
    run.fixed_fb = c.fixed_fb ? 1 : 0;
    if (!c.fixed_fb) run.ln_fb += c.fb_offset;
    for (PhraseCommand& p : run.phrases) p.Ap *= c.ap_factor;
    for (AccentCommand& a : run.accents) a.Aa *= c.ap_factor;
    for (int k = 60; k < 60 + c.octave_frames; ++k) run.lf0[k] -= std::log(2.0f);
    if (c.wild_edges)
      for (const int k : {198, 199, 230, 231}) run.lf0[k] += 0.4f;

    PolishAmplitudes(run);

    EXPECT_NEAR(run.ln_fb, kLnFb, c.tolerance);
    for (std::size_t i = 0; i < truth.phrases.size(); ++i)
      EXPECT_NEAR(run.phrases[i].Ap, truth.phrases[i].Ap, c.tolerance) << "phrase " << i;
    for (std::size_t i = 0; i < truth.accents.size(); ++i)
      EXPECT_NEAR(run.accents[i].Aa, truth.accents[i].Aa, c.tolerance) << "accent " << i;
    // The components are those of the new amplitudes.
    std::vector<float> phr(kFrames), acc(kFrames);
    PhraseComponent(run.phrases, phr);
    AccentComponent(run.accents, acc);
    EXPECT_EQ(run.phr_comp, phr);
    EXPECT_EQ(run.acc_comp, acc);
  }
}

// An accent where the contour falls keeps its side: it ends at 0, not as a fall, and the
// others still fit.
TEST(PolishAmplitudes, KeepsEachAmplitudeOnItsSide) {
  Truth truth;
  extract::Run run = RunOf(truth);
  testing::CapturedIo io;
  run.io = io.io();
  // A rise command over the true fall, and a fall command where nothing falls.
  run.accents[2].pol = 1;
  run.accents[2].Aa = 0.1f;
  run.accents.push_back(Accent(340.0f, 360.0f, -0.1f));

  PolishAmplitudes(run);

  EXPECT_FLOAT_EQ(run.accents[2].Aa, 0.0f);
  EXPECT_LE(run.accents[3].Aa, 0.0f);
  EXPECT_GE(run.accents[0].Aa, 0.0f);
  for (const PhraseCommand& p : run.phrases) EXPECT_GE(p.Ap, 0.0f);
}

// Many accents over falls, far apart: every one ends at 0, also beyond the rounds of single
// pins the solver allows, and the rises between them keep their amplitudes.
TEST(PolishAmplitudes, PinsEveryAmplitudePastItsBound) {
  constexpr int kPairs = 80, kSpacing = 300, kLong = kPairs * kSpacing + 200;
  std::vector<PhraseCommand> phrases = {Phrase(-20.0f, 0.3f)};
  phrases[0].T0e = static_cast<float>(kLong);
  std::vector<AccentCommand> truth, start;
  for (int i = 0; i < kPairs; ++i) {
    const float t1 = 100.0f + static_cast<float>(kSpacing * i), t2 = t1 + 30.0f;
    const bool fall = i % 2 == 1;
    truth.push_back(Accent(t1, t2, fall ? -0.2f : 0.25f));
    // Each fall has a rise command in its place.
    start.push_back(Accent(t1, t2, fall ? 0.1f : 0.2f));
  }
  extract::Run run;
  run.n_frames = kLong;
  run.n_f0_start = 0;
  run.n_f0_stop = kLong - 1;
  run.ln_fb = kLnFb + 0.03f;
  run.phrases = phrases;
  run.accents = start;
  std::vector<float> phr(kLong), acc(kLong);
  PhraseComponent(phrases, phr);
  AccentComponent(truth, acc);
  run.lf0.resize(kLong);
  run.f0_rec.resize(kLong);
  run.phr_comp.assign(kLong, 0.0f);
  run.acc_comp.assign(kLong, 0.0f);
  for (int k = 0; k < kLong; ++k) {
    run.f0_rec[k].voicing = 1.0f;
    run.lf0[k] = kLnFb + phr[k] + acc[k];
  }
  testing::CapturedIo io;
  run.io = io.io();

  PolishAmplitudes(run);

  for (int i = 0; i < kPairs; ++i) {
    SCOPED_TRACE(i);
    if (i % 2 == 1)
      EXPECT_EQ(run.accents[i].Aa, 0.0f);
    else
      EXPECT_NEAR(run.accents[i].Aa, 0.25f, 0.03f);
  }
  EXPECT_NEAR(run.ln_fb, kLnFb, 0.03f);
}

// Fewer usable frames than amplitudes: nothing changes.
TEST(PolishAmplitudes, LeavesAnUnderdeterminedRunAsItIs) {
  Truth truth;
  extract::Run run = RunOf(truth);
  testing::CapturedIo io;
  run.io = io.io();
  for (int k = 6; k < kFrames; ++k) run.f0_rec[k].voicing = 0.0f;
  run.ln_fb = 4.0f;
  PolishAmplitudes(run);
  EXPECT_FLOAT_EQ(run.ln_fb, 4.0f);
  EXPECT_FLOAT_EQ(run.phrases[0].Ap, truth.phrases[0].Ap);
}

// A contour tracked from a signal is the melody smoothed by the tracker: accent peaks lower
// and dips filled, which a plain fit follows. Fitted through the tracker's smoothing, the
// amplitudes and the base are the melody's; on the melody itself the plain fit stays.
TEST(PolishAmplitudes, ThroughTheTrackerOnlyWhereTheContourIsSmoothed) {
  for (const bool smoothed : {true, false}) {
    SCOPED_TRACE(smoothed ? "tracked contour" : "the melody itself");
    const Truth truth;
    extract::Run run = RunOf(truth);
    testing::CapturedIo io;
    run.io = io.io();
    if (smoothed) {
      // A Gaussian of kTrackerSmoothingFrames over the model, the gap left as it is.
      const std::vector<float> melody = run.lf0;
      for (int k = 0; k < kFrames; ++k) {
        if (Gap(k)) continue;
        double sum = 0.0, weight = 0.0;
        for (int j = -10; j <= 10; ++j) {
          const int at = k + j;
          if (at < 0 || at >= kFrames || Gap(at)) continue;
          const double w =
              std::exp(-0.5 * j * j / (kTrackerSmoothingFrames * kTrackerSmoothingFrames));
          sum += w * melody[at];
          weight += w;
        }
        run.lf0[k] = static_cast<float>(sum / weight);
      }
      extract::Run plain = run;
      PolishAmplitudes(plain);
      EXPECT_LT(plain.accents[0].Aa, truth.accents[0].Aa - 0.004f) << "the peak is not lower";
    }

    PolishThroughTracker(run);

    const float tolerance = smoothed ? 2e-3f : 1e-4f;
    EXPECT_NEAR(run.ln_fb, kLnFb, tolerance);
    for (std::size_t i = 0; i < truth.phrases.size(); ++i)
      EXPECT_NEAR(run.phrases[i].Ap, truth.phrases[i].Ap, 2.0f * tolerance) << "phrase " << i;
    for (std::size_t i = 0; i < truth.accents.size(); ++i)
      EXPECT_NEAR(run.accents[i].Aa, truth.accents[i].Aa, tolerance) << "accent " << i;
  }
}

// The final pruning deletes an accent whose index the polish took out of bounds; what the
// accent held goes with it unless the amplitudes left are polished again. Here the polish
// shared the second true accent between a command over it and a long weak one around it:
// the long one goes, and the one left takes up the whole accent.
TEST(PruneFinalAndPolish, RefitsWhatAnIndexDeletionLeaves) {
  const Truth truth;
  extract::Run run = RunOf(truth);
  testing::CapturedIo io;
  run.io = io.io();
  run.refined = 1;
  run.accents[1].Aa = 0.13f;
  run.accents.insert(run.accents.begin() + 2, Accent(100.0f, 200.0f, 0.012f));

  PruneFinalAndPolish(run);

  ASSERT_EQ(run.accents.size(), truth.accents.size()) << "the long weak accent stays";
  EXPECT_NEAR(run.ln_fb, kLnFb, 1e-4f);
  for (std::size_t i = 0; i < truth.phrases.size(); ++i)
    EXPECT_NEAR(run.phrases[i].Ap, truth.phrases[i].Ap, 2e-4f) << "phrase " << i;
  for (std::size_t i = 0; i < truth.accents.size(); ++i)
    EXPECT_NEAR(run.accents[i].Aa, truth.accents[i].Aa, 1e-4f) << "accent " << i;
}

}  // namespace
}  // namespace extract
