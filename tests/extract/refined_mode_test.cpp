// The refined mode and Contura: options, the default mode left as it was, the stages of
// the refined mode.
#include "extract/stages/refined_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "extract/contour_input.h"
#include "extract/model/model.h"
#include "extract/run/command_line.h"
#include "extract/stages/pruning.h"
#include "extract/stages/refinement.h"
#include "support/capture.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using testing::ConturonPath;
using testing::ReadText;
using testing::RunProgram;
using testing::TempDir;

const fs::path kData = fs::path(TEST_DATA_DIR) / "extract" / "refined";

std::string ConturaPath() { return std::string(BUILD_ROOT_DIR) + "/extract/Contura"; }

// A folder with the contour and the filter file, as the program's working folder.
void PrepareRun(const TempDir& dir, const std::string& name) {
  fs::copy_file(kData / (name + ".f0_ascii"), dir.path() / (name + ".f0_ascii"));
  fs::copy_file(fs::path(PROJECT_SOURCE_DIR) / "extract" / "accent1Hz.fir",
                dir.path() / "accent1Hz.fir");
}

// Without options every output is what the program wrote before the refined mode existed.
TEST(DefaultMode, OutputsUnchangedByteForByte) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case kCases[] = {
      {"golden1", {"0", "4", "0.000001", "auto", "2"}},
      {"golden2", {"0", "4", "0.0001", "90", "2"}},
      {"golden3", {"0", "4", "0.000001", "auto", "3"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PrepareRun(dir, c.name);
    std::vector<std::string> args = {std::string(c.name) + ".f0_ascii"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = RunProgram(ConturonPath(), args, dir.path().string());
    ASSERT_EQ(result.status, 0);
    const fs::path golden = kData / "golden";
    const std::string n = c.name;
    EXPECT_EQ(result.out + result.err, ReadText(golden / (n + ".out")));
    EXPECT_EQ(ReadText(dir.File(n + ".PAC")), ReadText(golden / (n + ".PAC")));
    EXPECT_EQ(ReadText(dir.File(n + ".4.txt")), ReadText(golden / (n + ".4.txt")));
    EXPECT_EQ(ReadText(dir.File("interpolation.txt")), ReadText(golden / (n + ".log")));
  }
}

TEST(ModeOptions, AreTakenOutBeforeTheArguments) {
  struct Case {
    const char* name;
    bool contura;
    std::vector<std::string> args;
    int status;
    std::string out_start;  // what standard output begins with
  };
  const std::string usage =
      "Usage: interpolation filename entry exit error Fb|auto alpha [label_ext]\n";
  const Case kCases[] = {
      {"unknown option",
       false,
       {"--fast", "x.f0_ascii", "0", "4", "0.1", "auto", "2"},
       255,
       "Unknown option --fast\nUsage: interpolation [--refined] filename"},
      {"Contura's option in Conturon",
       false,
       {"--positive", "x.f0_ascii"},
       255,
       "Unknown option --positive\n"},
      {"unknown in Contura",
       true,
       {"--negative", "x.f0_ascii"},
       255,
       "Unknown option --negative\nUsage: interpolation [--positive] filename"},
      // The option does not count as an argument: five arguments are too few.
      {"too few after the option",
       false,
       {"--refined", "x.f0_ascii", "0", "4", "0.1", "auto"},
       255,
       usage},
      {"too few in Contura", true, {"--positive", "x.f0_ascii", "0", "4", "0.1"}, 255, usage},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto result =
        RunProgram(c.contura ? ConturaPath() : ConturonPath(), c.args, dir.path().string());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.substr(0, c.out_start.size()), c.out_start);
    EXPECT_FALSE(fs::exists(dir.path() / "interpolation.txt"));
  }
}

TEST(ModeOptions, SetTheMode) {
  struct Case {
    ExtractionProgram program;
    std::vector<std::string> args;
    int refined, negative;
    std::size_t remaining;
  };
  const Case kCases[] = {
      {ExtractionProgram::kConturon, {"C", "f.x", "0"}, 0, 0, 3},
      {ExtractionProgram::kConturon, {"C", "--refined", "f.x", "0"}, 1, 0, 3},
      {ExtractionProgram::kContura, {"C", "f.x"}, 1, 1, 2},
      {ExtractionProgram::kContura, {"C", "--positive", "f.x"}, 1, 0, 2},
      {ExtractionProgram::kContura, {"C", "--refined", "f.x"}, 1, 1, 2},
      // Options stand before the file name; later ones are ordinary arguments.
      {ExtractionProgram::kConturon, {"C", "f.x", "--refined"}, 0, 0, 3},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    extract::Run run;
    std::vector<char*> args;
    ASSERT_TRUE(TakeModeOptions(static_cast<int>(argv.size()), argv.data(), c.program, run, args));
    EXPECT_EQ(run.refined, c.refined);
    EXPECT_EQ(run.negative_accents, c.negative);
    ASSERT_EQ(args.size(), c.remaining + 1);
    EXPECT_EQ(args.back(), nullptr);
    EXPECT_STREQ(args[1], "f.x");
  }
}

// A run with n voiced frames whose lf0 takes the given values (unvoiced where 0).
extract::Run RunWithLf0(const std::vector<float>& lf0) {
  extract::Run run;
  run.n_frames = static_cast<int>(lf0.size());
  run.n_f0_start = 0;
  run.n_f0_stop = run.n_frames - 1;
  run.lf0 = lf0;
  run.lfc.assign(lf0.size(), 5.0f);
  run.f0_rec.resize(lf0.size());
  for (std::size_t k = 0; k < lf0.size(); ++k) {
    run.f0_rec[k].voicing = lf0[k] > 0.0f ? 1.0f : 0.0f;
    if (lf0[k] == 0.0f) run.lf0[k] = kUnvoicedMarker;
  }
  return run;
}

TEST(RefinedBaseFrequency, IsALowPercentileOfTheVoicedValues) {
  // 101 voiced values 4.00 .. 5.00 in reverse order, two unvoiced frames, a spike
  // cleared to the unvoiced marker although its voicing flag is set.
  std::vector<float> lf0;
  for (int i = 100; i >= 0; --i) lf0.push_back(4.0f + 0.01f * static_cast<float>(i));
  lf0.push_back(0.0f);
  lf0.insert(lf0.begin(), 0.0f);
  extract::Run run = RunWithLf0(lf0);
  run.f0_rec[0].voicing = 1.0f;  // cleared by spike removal: lf0 is the marker
  testing::CapturedIo io;
  run.io = io.io();

  RefinedBaseFrequency(run);  // trunc(0.03 x 100) = 3: the fourth lowest, 4.03
  EXPECT_FLOAT_EQ(run.ln_fb, 4.03f);
  EXPECT_FLOAT_EQ(run.lfc[5], 5.0f - 4.03f);
  char line[40];
  std::snprintf(line, sizeof line, "fmin %f\n", std::exp(4.03f));
  EXPECT_EQ(io.log.Text(), line);

  extract::Run falls = RunWithLf0(lf0);
  falls.negative_accents = 1;
  RefinedBaseFrequency(falls);  // trunc(0.1 x 100) = 10
  EXPECT_FLOAT_EQ(falls.ln_fb, 4.10f);

  // Fixed Fb, and a stretch without a voiced value: as the default mode.
  extract::Run fixed = RunWithLf0(lf0);
  fixed.fixed_fb = 1;
  fixed.Fb = 90.0f;
  RefinedBaseFrequency(fixed);
  EXPECT_FLOAT_EQ(fixed.ln_fb, std::log(90.0f));
  extract::Run unvoiced = RunWithLf0(std::vector<float>(20, 0.0f));
  unvoiced.lfc[7] = 4.5f;
  RefinedBaseFrequency(unvoiced);
  EXPECT_FLOAT_EQ(unvoiced.ln_fb, 4.5f);
}

TEST(ResidualAccents, FollowTheStretchesAboveOrBelowTheModel) {
  // A flat model at ln 100 and a contour with a rise of 12 frames, a short rise of 6, a
  // fall of 12 and a rise that a pause cuts.
  const float base = std::log(100.0f);
  extract::Run run = RunWithLf0(std::vector<float>(200, base));
  run.ln_fb = base;
  run.lf0_spline.assign(200, base);
  for (int k = 20; k < 32; ++k) run.lf0_spline[k] = base + (k == 25 ? 0.2f : 0.04f);
  run.lf0_spline[20] = base + 0.06f;  // the start needs more than 0.05
  for (int k = 50; k < 56; ++k) run.lf0_spline[k] = base + 0.1f;
  for (int k = 80; k < 92; ++k) run.lf0_spline[k] = base - 0.09f;
  for (int k = 120; k < 140; ++k) run.lf0_spline[k] = base + 0.1f;
  run.pauses = {Pause{129.0f, 160.0f}};  // frames 130..159 lie inside

  const auto rises = ResidualAccents(run, +1, 8);
  ASSERT_EQ(rises.size(), 2u);
  EXPECT_FLOAT_EQ(rises[0].T1, 17.0f);  // 3 frames before the start
  EXPECT_FLOAT_EQ(rises[0].T2, 27.0f);  // 5 frames before the first frame that fails (32)
  EXPECT_NEAR(rises[0].Aa, 0.2f / 0.9f, 1e-5f);
  EXPECT_EQ(rises[0].pol, 1);
  EXPECT_FLOAT_EQ(rises[0].beta, 0.2f);
  EXPECT_FLOAT_EQ(rises[1].T1, 117.0f);
  EXPECT_FLOAT_EQ(rises[1].T2, 125.0f);  // the pause ends the stretch at 130

  const auto falls = ResidualAccents(run, -1, 10);
  ASSERT_EQ(falls.size(), 1u);
  EXPECT_FLOAT_EQ(falls[0].T1, 77.0f);
  EXPECT_FLOAT_EQ(falls[0].T2, 87.0f);
  EXPECT_NEAR(falls[0].Aa, -0.1f, 1e-5f);
  EXPECT_EQ(falls[0].pol, -1);
  EXPECT_TRUE(ResidualAccents(run, -1, 13).empty());
}

TEST(InsertAccent, KeepsTimeOrderAndClipsToTheNeighbours) {
  std::vector<AccentCommand> accents(2);
  accents[0].T1 = 10.0f;
  accents[0].T2 = 30.0f;
  accents[1].T1 = 50.0f;
  accents[1].T2 = 70.0f;
  accents[1].T1free = 0;
  AccentCommand a;
  a.T1 = 25.0f;
  a.T2 = 55.0f;
  a.T1free = 0;
  ASSERT_TRUE(InsertAccent(accents, a));
  ASSERT_EQ(accents.size(), 3u);
  EXPECT_FLOAT_EQ(accents[1].T1, 30.0f);
  EXPECT_FLOAT_EQ(accents[1].T2, 50.0f);
  EXPECT_EQ(accents[1].T1free, 1);
  EXPECT_EQ(accents[1].T2free, 1);
  EXPECT_EQ(accents[2].T1free, 0);
  a.T1 = 0.0f;
  a.T2 = 15.0f;  // clipped to 0 .. 10: 10 frames, kept
  EXPECT_TRUE(InsertAccent(accents, a));
  a.T1 = 72.0f;
  a.T2 = 77.0f;  // 5 frames: dropped
  EXPECT_FALSE(InsertAccent(accents, a));
  EXPECT_EQ(accents.size(), 4u);
}

TEST(RefinedPruning, RemovesAccentsAboveTheLowerIndexBound) {
  // 20 frames with Aa 0.1: ln 200 / ln 100 = 1.15; Aa 0.07: ln 200 / ln 70 = 1.247;
  // Aa 0.06: ln 200 / ln 60 = 1.294, beyond 1.25 but within 1.43.
  EXPECT_EQ(IndexTest(0.0f, 20.0f, 0.07f, 1.25f), 0);
  EXPECT_EQ(IndexTest(0.0f, 20.0f, 0.06f, 1.25f), 1);
  EXPECT_EQ(IndexTest(0.0f, 20.0f, 0.06f), 0);
  EXPECT_EQ(IndexTest(0.0f, 20.0f, -0.06f, 1.25f), 1);
}

// The first phrase command of the refined mode moves between 1/alpha and 5 frames before
// the onset; the default mode keeps it at 1/alpha.
TEST(RefinedFirstPhrase, MovesWithinItsBounds) {
  constexpr int kFrames = 300;
  constexpr int kOnset = 60;
  const float alpha = 0.02f;  // 1/alpha = 50 frames
  struct Case {
    bool refined;
    float true_T0;
    float expected_T0;
  };
  const Case kCases[] = {
      {false, kOnset - 20.0f, kOnset - 50.0f},
      {true, kOnset - 20.0f, kOnset - 20.0f},
      {true, kOnset + 10.0f, kOnset - 5.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.true_T0);
    std::vector<PhraseCommand> truth(1);
    truth[0].T0 = c.true_T0;
    truth[0].T0e = kFrames - 1;
    truth[0].Ap = 0.5f;
    truth[0].alpha = alpha;
    std::vector<float> target(kFrames), weight(kFrames, 1.0f), phr(kFrames), acc(kFrames);
    PhraseComponent(truth, target);
    std::vector<PhraseCommand> phrases = truth;
    phrases[0].T0 = kOnset - 50.0f;
    InitPhraseSearch(phrases);
    SearchContext ctx;
    ctx.target = target;
    ctx.weight = weight;
    ctx.phr_comp = phr;
    ctx.acc_comp = acc;
    ctx.n_f0_start = kOnset;
    ctx.n_f0_stop = kFrames - 1;
    ctx.mode = 0;
    ctx.refined = c.refined;
    for (int pass = 0; pass < 60; ++pass) SearchT0(phrases, ctx);
    EXPECT_NEAR(phrases[0].T0, c.expected_T0, 0.5f);
  }
}

}  // namespace
}  // namespace extract
