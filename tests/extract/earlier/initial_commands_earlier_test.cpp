// The initial accent and phrase commands of the earlier build, where they differ.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "earlier_variant.h"
#include "extract/stages/accent_init.h"
#include "extract/stages/phrase_init.h"
#include "extract/stages/smoothing.h"
#include "support/capture.h"
#include "support/commands.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::Accent;
using testing::CapturedIo;
using testing::OneMinimumRun;

const testing::EarlierVariantSelection kEarlier;  // this test belongs to the earlier build
static_assert(kEarlierVariant.smoothing_window_ms == 100);

TEST(EarlierInitialCommands, StrictMinimumNamesTheFrameThatFails) {
  std::vector<float> v(100, 1.0f);
  v[50] = 0.5f;
  v[60] = 0.5f;
  CapturedIo cap;
  EXPECT_FALSE(IsStrictMinimum(v, 20, 80, 100, 15, 50, cap.out.file()));
  EXPECT_EQ(cap.out.Text(), "Found smaller value at 60\n");
}

TEST(EarlierInitialCommands, MinimumCriterionKeepsTheLastCommand) {
  extract::Run run = OneMinimumRun();
  CapturedIo cap;
  run.io = cap.io();
  ScanMinima(run);
  ASSERT_EQ(run.accents.size(), 1u);
  EXPECT_FLOAT_EQ(run.accents[0].T1, 40.0f);
  EXPECT_FLOAT_EQ(run.accents[0].T2, 90.0f);
}

TEST(EarlierInitialCommands, PhraseCandidatesAreSpacedBy75Frames) {
  // alpha 2/s: minima 60 frames apart give two commands in the current build, one here.
  extract::Run run;
  run.n_frames = 400;
  run.n_f0_start = 20;
  run.n_f0_stop = 380;
  run.alpha_f = 0.02f;
  run.tp_frames = 50.0f;
  run.hfc.assign(400, 0.0f);
  run.lfc.assign(400, 5.0f);
  for (int k : {100, 160, 240}) {
    for (int j = k - 5; j <= k + 5; ++j) run.lfc[j] = 4.9f + 0.02f * std::abs(j - k);
  }
  CapturedIo cap;
  run.io = cap.io();
  ScanMinima(run);
  ASSERT_EQ(run.phrases.size(), 3u);
  EXPECT_FLOAT_EQ(run.phrases[0].T0, -30.0f);
  EXPECT_FLOAT_EQ(run.phrases[1].T0, 100.0f);
  EXPECT_FLOAT_EQ(run.phrases[2].T0, 240.0f);
  EXPECT_EQ(cap.out.Text(), "phrase start 1 100.000000\nphrase start 2 240.000000\n");

  PlacePhrasesAtPauses({}, run.phrases);
  for (const PhraseCommand& p : run.phrases) EXPECT_EQ(p.Ap, 0.0f);
}

TEST(EarlierInitialCommands, DerivativeCriterionOpensOnFiveFramesAndClosesWithoutMinimumTest) {
  // From frame 30: a rise of 5 frames steepest at 32, then a fall of 7 frames steepest at
  // 36 that does not end in a strict minimum (the contour falls again after one frame).
  extract::Run run;
  run.n_frames = 200;
  run.n_f0_start = 30;
  run.n_f0_stop = 160;
  std::vector<float> d = {0.02f,  0.02f,  0.04f,  0.02f,  0.02f,
                          -0.01f, -0.02f, -0.01f, -0.01f, -0.01f};
  d.resize(130, -0.001f);
  d[12] = 0.001f;  // a one-frame rise keeps the fall from ending in a strict minimum
  run.d_hfc.assign(200, 0.0f);
  run.hfc.assign(200, 1.0f);
  for (size_t i = 0; i < d.size(); ++i) {
    run.d_hfc[30 + i] = d[i];
    run.hfc[31 + i] = run.hfc[30 + i] + d[i];
  }
  run.segments = BuildHfcSegments(run.d_hfc, 30, 160);
  CapturedIo cap;
  run.io = cap.io();
  DerivativeCriterion(run, 0.0f);
  ASSERT_EQ(run.accents.size(), 1u);
  EXPECT_FLOAT_EQ(run.accents[0].T1, 27.0f);  // peak frame - 5, also for the first segment
  EXPECT_FLOAT_EQ(run.accents[0].T2, 31.0f);
}

TEST(EarlierInitialCommands, PauseConstraintsWithoutTheNeighbourPass) {
  const std::vector<Pause> pauses = {{0, 30}, {200, 260}, {400, 449}};
  std::vector<AccentCommand> accents = {Accent(10, 60), Accent(240, 300), Accent(320, 350)};
  CapturedIo cap;
  ConstrainToPauses(pauses, accents, cap.io());
  EXPECT_EQ(accents[0].T1free, 0);
  EXPECT_FLOAT_EQ(accents[0].T1min, 25.0f);  // end of the first pause - 1/beta
  EXPECT_EQ(accents[0].T2free, 1);           // no bound from the pause after it
  EXPECT_FLOAT_EQ(accents[1].T1, 260.0f);    // begins at the pause end
  EXPECT_FLOAT_EQ(accents[1].T1min, 255.0f);
  LogAccentLocks(accents, cap.io());
  EXPECT_EQ(cap.log.Text(),
            "0 T1 10.000000 T2 60.000000 pol 1 lock 0 1\n"
            "1 T1 260.000000 T2 300.000000 pol 1 lock 0 1\n"
            "2 T1 320.000000 T2 350.000000 pol 1 lock 1 0\n");
}

TEST(EarlierInitialCommands, ShortCommandPassMovesOnAfterADeletion) {
  // 4 frames or less are short; neighbours keep their ends; the command that moves into a
  // freed place is not examined in this pass.
  std::vector<AccentCommand> accents = {Accent(10, 40), Accent(50, 54), Accent(60, 62),
                                        Accent(70, 75)};
  CapturedIo cap;
  DropShortAccents(accents, cap.io());
  ASSERT_EQ(accents.size(), 3u);
  EXPECT_FLOAT_EQ(accents[0].T2, 40.0f);
  EXPECT_FLOAT_EQ(accents[1].T1, 60.0f);  // examined no more
  EXPECT_FLOAT_EQ(accents[2].T1, 70.0f);  // 5 frames: kept
}

}  // namespace
}  // namespace extract
