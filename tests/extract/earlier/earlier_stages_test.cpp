// The stages of the earlier build where it differs from the current one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "earlier_variant.h"
#include "extract/model/model.h"
#include "extract/pac_file.h"
#include "extract/stages/pruning.h"
#include "extract/stages/refinement.h"
#include "support/capture.h"
#include "support/commands.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::Accent;
using testing::CapturedStream;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Phrase;

const testing::EarlierVariantSelection kEarlier;  // this test belongs to the earlier build
using testing::earlier::ReadPac;

// A Run with all contours at zero and all weights at 1, for calling stages directly. Tests fill
// only the contour they need. The voiced range is from 60 to n - 11, so n must be well above 71
// for tests that use it.
struct TestRun {
  explicit TestRun(int n) {
    run.n_frames = n;
    run.n_f0_start = 60;
    run.n_f0_stop = n - 11;
    for (auto* v : {&run.lf0, &run.lf0_spline, &run.hfc, &run.lfc, &run.phr_comp, &run.acc_comp})
      v->assign(n, 0.0f);
    run.weight.assign(n, 1.0f);
    run.io.out = out.file();
    // Errors go to the same capture as normal output, so a check that out is empty also covers
    // error messages.
    run.io.err = out.file();
    run.io.log = log.file();
    run.io.in = nullptr;
  }
  // Sets up a search over the voiced range against the contour the caller picks, such as hfc for
  // accents or lfc for phrases.
  SearchContext Context(std::vector<float>& target) {
    SearchContext ctx;
    ctx.target = target;
    ctx.weight = run.weight;
    ctx.phr_comp = run.phr_comp;
    ctx.acc_comp = run.acc_comp;
    ctx.n_f0_start = run.n_f0_start;
    ctx.n_f0_stop = run.n_f0_stop;
    ctx.mode = 0;
    ctx.io = &run.io;
    return ctx;
  }
  Run run;
  CapturedStream out, log;
};

TEST(EarlierSearchAa, DoesNotStopAtNegativeAmplitudes) {
  TestRun t(300);
  std::vector<AccentCommand> acc = {Accent(100, 150, -0.3f)};
  // The polarity is set to agree with the negative amplitude. The target is zero throughout, and
  // the search must run without printing anything.
  acc[0].pol = -1;
  InitAccentSearch(acc);
  SearchAa(acc, t.Context(t.run.hfc));
  EXPECT_EQ(t.out.Text(), "");
}

TEST(EarlierSearchT0, FirstCommandFiftyFramesBeforeOnsetAndNoForwardClamp) {
  const int n = 600;
  TestRun t(n);
  const float alpha = 0.02f;
  std::vector<PhraseCommand> truth = {Phrase(10, 0.3f, alpha, n), Phrase(330, 0.5f, alpha, n)};
  PhraseComponent(truth, t.run.lfc);
  std::vector<PhraseCommand> phr = {Phrase(10, 0.3f, alpha, n), Phrase(262, 0.5f, alpha, n)};
  // A forward clamp would hold the second command at 300 - 0.5/0.02 = 275. It starts at 262, its
  // true onset is 330, and the repeated passes must carry it beyond that bound.
  phr[1].pauseEnd = 300.0f;
  InitPhraseSearch(phr);
  for (int pass = 0; pass < 40; ++pass) SearchT0(phr, t.Context(t.run.lfc));
  EXPECT_EQ(phr[0].T0, 60.0f - 50.0f);
  EXPECT_GT(phr[1].T0, 290.0f);  // past pauseEnd - 0.5 / alpha = 275
}

TEST(EarlierPruning, ShortIsFourFramesAndDeletionMovesOn) {
  TestRun t(10);
  t.run.accents = {Accent(10, 40, 0.3f), Accent(50, 54, 0.3f), Accent(60, 63, 0.3f),
                   Accent(70, 75, 0.3f), Accent(80, 120, 0.3f)};
  DeleteShortAccents(t.run);
  // [50, 54] goes; [60, 63] moves into its place and is passed over; [70, 75] is kept.
  std::vector<float> t1;
  for (const AccentCommand& a : t.run.accents) t1.push_back(a.T1);
  EXPECT_EQ(t1, (std::vector<float>{10, 60, 70, 80}));
  // The log line gives the count before the deletion, 5, while the output line gives the count
  // after it, 4.
  EXPECT_THAT(t.log.Text(), HasSubstr("deleting command 1, 5 remaining!\n"));
  EXPECT_EQ(t.out.Text(), "acc_cnt 4\n");

  t.run.accents = {Accent(10, 40, 0.3f), Accent(50, 54, 0.3f), Accent(60, 63, 0.3f),
                   Accent(70, 75, 0.5f)};
  // The final pruning follows the same rule: the 4-frame command goes, the 3-frame one behind it
  // is passed over, and the 5-frame one stays.
  PruneFinal(t.run);
  t1.clear();
  for (const AccentCommand& a : t.run.accents) t1.push_back(a.T1);
  EXPECT_EQ(t1, (std::vector<float>{10, 60, 70}));
}

TEST(EarlierSeparateAccentFit, ListsTheCommandsAfterTheFit) {
  TestRun t(300);
  t.run.accents = {Accent(100, 150, 0.3f)};
  // The target is generated from the very command to be fitted, so the fit has nothing to change
  // and the logged values are the ones set above.
  AccentComponent(t.run.accents, t.run.hfc);
  t.run.error = 0.0001f;
  SeparateAccentFit(t.run);
  EXPECT_THAT(t.log.Text(), HasSubstr("Acc 0 Aa 0.300000 T1 100.000000 T2 150.000000 1 1 pol 1\n"));
}

TEST(EarlierReadPac, ZeroAmplitudeIsNegative) {
  testing::TempDir dir;
  testing::CapturedIo cap;
  const std::string name = dir.File("take");
  std::vector<PhraseCommand> phr = {Phrase(-25, 0.3f, 0.02f, 300)};
  std::vector<AccentCommand> acc = {Accent(50, 80, 0.0f), Accent(100, 130, 0.3f),
                                    Accent(150, 180, -0.2f)};
  ASSERT_EQ(WritePac(phr, acc, std::log(100.0f), name, 300, 4, cap.io()), 4);
  float ln_fb = 0.0f;
  // The commands are read back into the same vectors. Only a strictly positive amplitude gives
  // polarity 1, so the 0 of the first accent counts with the negatives.
  ASSERT_EQ(ReadPac(phr, acc, ln_fb, name, cap.io()), 4);
  EXPECT_EQ(acc[0].pol, -1);
  EXPECT_EQ(acc[1].pol, 1);
  EXPECT_EQ(acc[2].pol, -1);
}

}  // namespace
}  // namespace extract
