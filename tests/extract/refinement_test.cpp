#include "extract/stages/refinement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "extract/model/model.h"
#include "support/capture.h"
#include "support/commands.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::Accent;
using testing::CapturedStream;
using testing::CountOf;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Phrase;

// A run of n frames, every frame voiced and analysed from 10 to n - 11.
struct TestRun {
  explicit TestRun(int n) {
    run.n_frames = n;
    run.n_f0_start = 10;
    run.n_f0_stop = n - 11;
    for (auto* v : {&run.time, &run.lf0, &run.lf0_spline, &run.hfc, &run.lfc, &run.weight,
                    &run.phr_comp, &run.acc_comp, &run.acc_signal, &run.phr_signal})
      v->assign(n, 0.0f);
    run.weight.assign(n, 1.0f);
    run.f0_rec.assign(n, F0Rec{100.0f, 1.0f, 1.0f, 1.0f});
    run.io.out = out.file();
    run.io.err = out.file();
    run.io.log = log.file();
    run.io.in = nullptr;
  }
  SearchContext Context(std::vector<float>& target, int mode) {
    SearchContext ctx;
    ctx.target = target;
    ctx.weight = run.weight;
    ctx.phr_comp = run.phr_comp;
    ctx.acc_comp = run.acc_comp;
    ctx.ln_fb = run.ln_fb;
    ctx.n_f0_start = run.n_f0_start;
    ctx.n_f0_stop = run.n_f0_stop;
    ctx.mode = mode;
    ctx.io = &run.io;
    return ctx;
  }
  Run run;
  CapturedStream out, log;
};

TEST(SearchState, InitialStepsAndDirections) {
  std::vector<PhraseCommand> p(2);
  std::vector<AccentCommand> a(2);
  p[1].sAp.step = 7.0f;
  p[1].sAp.failed = 1;
  a[1].sT2.up = 0;
  InitPhraseSearch(p);
  InitAccentSearch(a);
  for (const PhraseCommand& c : p) {
    EXPECT_EQ(c.sT0.up, 1);
    EXPECT_FLOAT_EQ(c.sT0.step, 2.0f);
    EXPECT_EQ(c.sAp.up, 1);
    EXPECT_FLOAT_EQ(c.sAp.step, 0.025f);
    EXPECT_EQ(c.sAp.failed, 0);
  }
  for (const AccentCommand& c : a) {
    EXPECT_EQ(c.sT1.up, 1);
    EXPECT_EQ(c.sT2.up, 1);
    EXPECT_FLOAT_EQ(c.sT2.step, 2.0f);
    EXPECT_EQ(c.sAa.up, 0);
    EXPECT_FLOAT_EQ(c.sAa.step, 0.025f);
  }
}

// Against a target made by the command itself every step is rejected: the direction
// flips each time and the step halves after each second rejection.
TEST(SearchAa, RejectedStepsReverseAndHalve) {
  TestRun t(300);
  std::vector<AccentCommand> acc = {Accent(100, 150, 0.4f)};
  InitAccentSearch(acc);
  AccentComponent(acc, t.run.hfc);
  const SearchContext ctx = t.Context(t.run.hfc, 0);
  struct Want {
    int up;
    float step;
    int failed;
  };
  const Want want[] = {{1, 0.025f, 1}, {0, 0.0125f, 0}, {1, 0.0125f, 1}, {0, 0.00625f, 0}};
  for (const Want& w : want) {
    const SearchErrors e = SearchAa(acc, ctx);
    EXPECT_EQ(e.before, 0.0f);
    EXPECT_EQ(e.after, 0.0f);
    EXPECT_FLOAT_EQ(acc[0].Aa, 0.4f);
    EXPECT_EQ(acc[0].sAa.up, w.up);
    EXPECT_FLOAT_EQ(acc[0].sAa.step, w.step);
    EXPECT_EQ(acc[0].sAa.failed, w.failed);
  }
}

// Repeated searches move every parameter to the values that made the target.
TEST(Searches, RecoverKnownCommandsAlone) {
  TestRun t(400);
  std::vector<AccentCommand> truth = {Accent(80, 130, 0.35f), Accent(200, 260, 0.25f)};
  AccentComponent(truth, t.run.hfc);
  std::vector<AccentCommand> acc = {Accent(86, 124, 0.25f), Accent(195, 266, 0.32f)};
  InitAccentSearch(acc);
  const SearchContext ctx = t.Context(t.run.hfc, 0);
  float first = -1.0f, last = 0.0f;
  for (int pass = 0; pass < 60; ++pass) {
    const float b = SearchAa(acc, ctx).before;
    SearchT1(acc, ctx);
    last = SearchT2(acc, ctx).after;
    if (first < 0) first = b;
  }
  EXPECT_LT(last, first * 0.02f);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(acc[i].T1, truth[i].T1, 1.0f);
    EXPECT_NEAR(acc[i].T2, truth[i].T2, 1.0f);
    EXPECT_NEAR(acc[i].Aa, truth[i].Aa, 0.01f);
  }
  // The accent component holds the pure component of the final list.
  std::vector<float> pure(400);
  AccentComponent(acc, pure);
  EXPECT_EQ(pure, t.run.acc_comp);
}

TEST(SearchAa, CreatedAmplitudesNeverTurnNegative) {
  TestRun t(300);
  std::vector<AccentCommand> acc = {Accent(100, 150, 0.01f)};
  InitAccentSearch(acc);
  // The target lies below the command: every downward trial would overshoot zero.
  for (int k = 100; k < 200; ++k) t.run.hfc[k] = -0.3f;
  const SearchContext ctx = t.Context(t.run.hfc, 0);
  for (int pass = 0; pass < 10; ++pass) {
    SearchAa(acc, ctx);
    EXPECT_GE(acc[0].Aa, 0.0f);
  }
  EXPECT_EQ(acc[0].Aa, 0.0f);
}

TEST(SearchAa, ShowsNegativeAmplitudesBeforeTheirTrial) {
  TestRun t(300);
  std::vector<AccentCommand> acc = {Accent(50, 80, 0.2f), Accent(100, 150, -0.3f)};
  acc[1].pol = -1;
  InitAccentSearch(acc);
  AccentComponent(acc, t.run.hfc);
  SearchAa(acc, t.Context(t.run.hfc, 0));
  EXPECT_EQ(t.out.Text(), "1 -0.300000 -1\n");
  // A negative command never turns positive.
  for (float& v : t.run.hfc) v = 0.5f;
  for (int pass = 0; pass < 40; ++pass) SearchAa(acc, t.Context(t.run.hfc, 0));
  EXPECT_EQ(acc[1].Aa, 0.0f);
}

TEST(SearchT1T2, NeverCrossNeighboursOrOwnEnd) {
  TestRun t(400);
  // The target wants one wide accent over both commands.
  std::vector<AccentCommand> wide = {Accent(60, 300, 0.3f)};
  AccentComponent(wide, t.run.hfc);
  std::vector<AccentCommand> acc = {Accent(100, 150, 0.3f), Accent(160, 200, 0.3f)};
  InitAccentSearch(acc);
  const SearchContext ctx = t.Context(t.run.hfc, 0);
  for (int pass = 0; pass < 40; ++pass) {
    SearchT1(acc, ctx);
    SearchT2(acc, ctx);
    SCOPED_TRACE(pass);
    EXPECT_LE(acc[0].T1, acc[0].T2);
    EXPECT_LE(acc[1].T1, acc[1].T2);
    EXPECT_LE(acc[0].T2, acc[1].T1);
  }
  EXPECT_LT(acc[0].T1, 80.0f);  // moved freely outwards
  EXPECT_GT(acc[1].T2, 260.0f);
}

TEST(SearchT1T2, BoundsHoldWhenNotFree) {
  TestRun t(400);
  std::vector<AccentCommand> wide = {Accent(40, 330, 0.3f)};
  AccentComponent(wide, t.run.hfc);
  std::vector<AccentCommand> acc = {Accent(100, 200, 0.3f)};
  acc[0].T1free = 0;
  acc[0].T1min = 90.0f;
  acc[0].T2free = 0;
  acc[0].T2max = 215.0f;
  InitAccentSearch(acc);
  const SearchContext ctx = t.Context(t.run.hfc, 0);
  for (int pass = 0; pass < 30; ++pass) {
    SearchT1(acc, ctx);
    SearchT2(acc, ctx);
  }
  EXPECT_EQ(acc[0].T1, 90.0f);
  EXPECT_EQ(acc[0].T2, 215.0f);
}

TEST(SearchT0, StaysInsideItsPauseWindow) {
  TestRun t(600);
  const float alpha = 0.02f;  // 2/s: 1 / alpha = 50 frames
  // Two targets: one pulling the second command far forward, one far back.
  for (const float want : {330.0f, 200.0f}) {
    SCOPED_TRACE(want);
    std::vector<PhraseCommand> truth = {Phrase(-40, 0.3f, alpha, 600),
                                        Phrase(want, 0.5f, alpha, 600)};
    PhraseComponent(truth, t.run.lfc);
    std::vector<PhraseCommand> phr = {Phrase(-40, 0.3f, alpha, 600), Phrase(262, 0.5f, alpha, 600)};
    phr[1].pauseEnd = 300.0f;
    InitPhraseSearch(phr);
    const SearchContext ctx = t.Context(t.run.lfc, 0);
    float lo = 1e9f, hi = -1e9f;
    for (int pass = 0; pass < 30; ++pass) {
      SearchT0(phr, ctx);
      lo = std::min(lo, phr[1].T0);
      hi = std::max(hi, phr[1].T0);
      // The first command stays 1 / alpha before the onset (frame 10).
      EXPECT_EQ(phr[0].T0, 10.0f - 50.0f);
    }
    EXPECT_GE(lo, 250.0f);
    EXPECT_LE(hi, 275.0f);
    EXPECT_TRUE(lo == 250.0f || hi == 275.0f) << lo << ' ' << hi;
  }
}

TEST(SearchAp, ClampsNegativeAmplitudesToZero) {
  TestRun t(400);
  std::vector<PhraseCommand> phr = {Phrase(-40, 0.01f, 0.02f, 400)};
  InitPhraseSearch(phr);
  phr[0].sAp.up = 0;
  for (float& v : t.run.lfc) v = -0.5f;  // wants a negative amplitude
  const SearchContext ctx = t.Context(t.run.lfc, 0);
  SearchAp(phr, ctx);
  EXPECT_EQ(phr[0].Ap, 0.0f);
}

// Builds a run whose spline and extracted contours come from known commands.
void Synthesize(TestRun& t, const std::vector<PhraseCommand>& phr,
                const std::vector<AccentCommand>& acc, float ln_fb) {
  std::vector<float> p(t.run.n_frames), a(t.run.n_frames);
  PhraseComponent(phr, p);
  AccentComponent(acc, a);
  for (int k = 0; k < t.run.n_frames; ++k) {
    t.run.lf0_spline[k] = ln_fb + p[k] + a[k];
    t.run.lf0[k] = t.run.lf0_spline[k];
  }
}

TEST(SplineFit, ImprovesTowardsKnownCommandsAndLogsEachSearch) {
  const int n = 500;
  TestRun t(n);
  const float alpha = 0.02f;
  const std::vector<PhraseCommand> phr_true = {Phrase(-40, 0.4f, alpha, n),
                                               Phrase(220, 0.3f, alpha, n)};
  const std::vector<AccentCommand> acc_true = {Accent(60, 110, 0.3f), Accent(250, 300, 0.2f)};
  Synthesize(t, phr_true, acc_true, std::log(110.0f));
  t.run.phrases = {Phrase(-40, 0.1f, alpha, n), Phrase(230, 0.1f, alpha, n)};
  t.run.accents = {Accent(64, 104, 0.2f), Accent(246, 306, 0.3f)};
  t.run.ln_fb = std::log(108.0f);
  t.run.error = 0.0001f;

  SplineFit(t.run);

  const std::string log = t.log.Text();
  const std::string out = t.out.Text();
  EXPECT_THAT(out, HasSubstr("Fitting to spline contour !\n"));
  const int passes = CountOf(log, "******total_delta");
  ASSERT_GT(passes, 3);
  for (const char* nach : {"nach Aa:    delta ", "nach fmin:  delta ", "nach T1:    delta ",
                           "nach T2:    delta ", "nach Ap:    delta ", "nach T0:    delta "})
    EXPECT_EQ(CountOf(log, nach), passes) << nach;
  EXPECT_EQ(CountOf(out, " (log f0) = "), passes);
  EXPECT_THAT(out, HasSubstr(" % (lin f0)\n"));

  std::vector<float> model(n);
  PhraseComponent(t.run.phrases, t.run.phr_comp);
  AccentComponent(t.run.accents, t.run.acc_comp);
  for (int k = 0; k < n; ++k) model[k] = t.run.ln_fb + t.run.phr_comp[k] + t.run.acc_comp[k];
  const float e =
      WeightedError(t.run.n_f0_start, t.run.n_f0_stop, t.run.lf0_spline, model, t.run.weight);
  EXPECT_LT(e, 0.01f) << out;
  // ln Fb moves by at most one small step per pass; the commands take up the rest.
  EXPECT_NEAR(std::exp(t.run.ln_fb), 108.0f, 1.0f);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(t.run.phrases[i].T0, phr_true[i].T0, 2.0f);
    EXPECT_NEAR(t.run.phrases[i].Ap, phr_true[i].Ap, 0.05f);
    EXPECT_NEAR(t.run.accents[i].T1, acc_true[i].T1, 2.0f);
    EXPECT_NEAR(t.run.accents[i].T2, acc_true[i].T2, 2.0f);
    EXPECT_NEAR(t.run.accents[i].Aa, acc_true[i].Aa, 0.03f);
  }
}

TEST(SplineFit, FixedBaseFrequencyIsNeverSearched) {
  const int n = 300;
  TestRun t(n);
  Synthesize(t, {Phrase(-40, 0.3f, 0.02f, n)}, {Accent(60, 110, 0.3f)}, std::log(120.0f));
  t.run.phrases = {Phrase(-40, 0.1f, 0.02f, n)};
  t.run.accents = {Accent(64, 104, 0.2f)};
  t.run.fixed_fb = 1;
  t.run.ln_fb = std::log(100.0f);
  t.run.error = 0.0001f;
  SplineFit(t.run);
  EXPECT_EQ(t.run.ln_fb, std::log(100.0f));
  EXPECT_THAT(t.log.Text(), Not(HasSubstr("nach fmin")));
  EXPECT_THAT(t.out.Text(), Not(HasSubstr("fmin bounced")));
}

// When nothing can improve, each pass leaves the error unchanged; the 21st such pass in
// a row ends the fit with the deadlock message.
TEST(PassLoop, StalledPassesEndInDeadlock) {
  struct Case {
    const char* name;
    void (*fit)(extract::Run&);
    const char* pass_log;
    const char* deadlock;
  };
  const Case cases[] = {
      {"accents", SeparateAccentFit, "*****total_delta 0.000000 = 1.000000\n",
       "Deadlock! Press any key to continue at next stage!\n"},
      {"extracted", ExtractedFit, "*******total_delta 0.000000 = 1.000000\n",
       "Deadlock! Press any key to terminate program!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 300;
    TestRun t(n);
    // Without phrase commands the model sums in the same order in every search, so
    // the error stays exactly 0.
    t.run.phrases = {};
    t.run.accents = {Accent(60, 110, 0.3f)};
    t.run.ln_fb = std::log(100.0f);
    t.run.fixed_fb = 1;
    Synthesize(t, t.run.phrases, t.run.accents, t.run.ln_fb);
    AccentComponent(t.run.accents, t.run.hfc);
    t.run.error = 0.0001f;
    c.fit(t.run);
    // The first pass runs from the starting values; 20 more change nothing, and the
    // 21st check without change stops the fit.
    EXPECT_EQ(CountOf(t.log.Text(), c.pass_log), 21);
    EXPECT_EQ(CountOf(t.out.Text(), c.deadlock), 1);
  }
}

TEST(PassLoop, EndsWhenThePassGainIsAtMostTheThreshold) {
  const int n = 300;
  TestRun t(n);
  // A slower response than the commands have: the fit cannot reach the target exactly.
  std::vector<AccentCommand> truth = {Accent(60, 110, 0.3f)};
  truth[0].beta = 0.12f;
  AccentComponent(truth, t.run.hfc);
  t.run.accents = {Accent(66, 104, 0.2f)};
  t.run.error = 0.001f;
  SeparateAccentFit(t.run);
  const std::string out = t.out.Text();
  EXPECT_THAT(out, HasSubstr("Optimizing accents, threshold : 0.001000 !\n"));
  EXPECT_THAT(out, Not(HasSubstr("Deadlock")));
  // Read back the pass errors: every pass but the last gained more than the threshold.
  std::vector<float> errors;
  const std::string log = t.log.Text();
  for (std::size_t p = log.find("*****total_delta "); p != std::string::npos;
       p = log.find("*****total_delta ", p + 1))
    errors.push_back(std::stof(log.substr(p + 17)));
  ASSERT_GE(errors.size(), 2u);
  for (std::size_t i = 1; i + 1 < errors.size(); ++i) EXPECT_GT(errors[i - 1] - errors[i], 0.001f);
  EXPECT_LE(errors[errors.size() - 2] - errors.back(), 0.001f);
}

// The refined mode fits phrase responses cut far below the tracker's noise (about 9 s after
// a command of alpha 2/s): the cut must not outlive the fit, whose commands keep their T0e
// and whose phrase component is the whole one, tails included, also when the fit starts
// from a component of an earlier fit.
TEST(ExtractedFit, RefinedModeReturnsWholePhraseResponses) {
  const int n = 3000;
  TestRun t(n);
  const float alpha = 0.02f;
  const std::vector<PhraseCommand> phr_true = {Phrase(-40, 0.4f, alpha, n),
                                               Phrase(1200, 0.3f, alpha, n)};
  const std::vector<AccentCommand> acc_true = {Accent(300, 360, 0.3f), Accent(1500, 1560, 0.2f)};
  Synthesize(t, phr_true, acc_true, std::log(110.0f));
  t.run.refined = 1;
  t.run.phrases = {Phrase(-36, 0.35f, alpha, n), Phrase(1206, 0.25f, alpha, n)};
  t.run.accents = {Accent(304, 356, 0.25f), Accent(1496, 1566, 0.25f)};
  t.run.ln_fb = std::log(105.0f);
  t.run.error = 0.0001f;
  for (int fit = 0; fit < 2; ++fit) {
    SCOPED_TRACE(fit);
    if (fit == 1) t.run.phrases[1].Ap += 0.05f;
    ExtractedFit(t.run);
    std::vector<float> whole(n);
    PhraseComponent(t.run.phrases, whole);
    for (const PhraseCommand& p : t.run.phrases) EXPECT_EQ(p.T0e, static_cast<float>(n - 1));
    // Far past the cut the tails still count.
    EXPECT_GT(whole[n - 2], 0.0f);
    for (int k = 0; k < n; ++k) ASSERT_EQ(t.run.phr_comp[k], whole[k]) << "frame " << k;
  }
}

}  // namespace
}  // namespace extract
