/*
 * Writes a PitchTier from a model with one tone and lets an installed Praat report the number of
 * points, an interpolated value and a time, which must match the model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "io/pitch_tier.h"
#include "praat_batch.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ReadAll;
using testing::TempDir;

// The real Praat reads the file back with its points.
TEST(WritePitchTier, PraatReadsItBack) {
  if (!testing::PraatInstalled()) GTEST_SKIP() << "praat not installed";
  TempDir dir;
  ModelParams m;
  m.Fb = 110.0;
  m.tones.InsertFull(ToneCmd{0.3, 0.6, 0.4, 0.0, 0.0, 0.0, 20.0});
  const std::string tier = dir.File("model.PitchTier");
  ASSERT_EQ(WritePitchTier(tier, m, 150, 0.0, 1.5).status, 1);
  const std::string script =
      dir.Write("check.praat",
                "form Check\n  sentence Path x\n  sentence Out y\nendform\n"
                "Read from file: path$\n"
                "n = Get number of points\n"
                "v = Get value at time: 0.5\n"
                "t = Get time from index: 150\n"
                "writeFileLine: out$, n, \" \", fixed$(v, 6), \" \", fixed$(t, 6)\n");
  const std::string result = dir.File("result.txt");
  ASSERT_EQ(testing::RunPraatScript(script, {tier, result}), 0);
  std::istringstream in(ReadAll(result));
  int n = 0;
  double v = 0.0, t = 0.0;
  in >> n >> v >> t;
  EXPECT_EQ(n, 150);
  // 0.5 s is 0.2 s after the tone's start at 0.3 and still before its end at 0.6, so a single
  // response term describes it.
  EXPECT_NEAR(v, 110.0 * std::exp(0.4 * m.ToneResponse(0.2, 20.0)), 1e-3);
  // The step is 1.5 / 150 = 0.01 s, and point 150 lies 149 steps after 0.
  EXPECT_NEAR(t, 1.49, 1e-6);
}

}  // namespace
}  // namespace editor
