// Conturon runs that stop after the initial commands (exit point 1), on synthetic contours
// from known commands and on speech.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "extract/pac_file.h"
#include "support/capture.h"
#include "support/commands.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::CapturedIo;
using testing::ConturonPath;
using testing::Lines;
using testing::ProgramResult;
using testing::ReadText;
using testing::RunProgram;
using testing::TempDir;

const std::string kFixtures = std::string(TEST_DATA_DIR) + "/extract/initial/";

struct Commands {
  std::vector<PhraseCommand> phrases;
  std::vector<AccentCommand> accents;
  float ln_fb = 0.0f;
};

Commands ReadCommands(const std::string& base) {
  Commands c;
  CapturedIo cap;
  bool read = false;
  ReadPac(c.phrases, c.accents, c.ln_fb, base, cap.io(), &read);
  EXPECT_TRUE(read) << base << ".PAC: " << cap.out.Text() << cap.err.Text();
  return c;
}

// One run of Conturon on a copy of a contour in a fresh folder.
struct InitialRun {
  TempDir dir;
  ProgramResult result;
  Commands pac;
  std::string log;
  std::vector<std::vector<double>> table;  // ten columns per frame

  InitialRun(const std::string& contour_path, const std::string& fb = "auto",
             const std::string& exit = "1") {
    std::filesystem::copy_file(contour_path, dir.File("take.f0_ascii"));
    result = RunProgram(ConturonPath(), {"take.f0_ascii", "0", exit, "0.0001", fb, "2"},
                        dir.path().string());
    log = ReadText(dir.File("interpolation.txt"));
    if (std::filesystem::exists(dir.File("take.PAC"))) pac = ReadCommands(dir.File("take"));
    for (const std::string& line : Lines(ReadText(dir.File("take." + exit + ".txt")))) {
      std::vector<double> row(10);
      char rest = 0;
      const int n = std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf%c", &row[0],
                                &row[1], &row[2], &row[3], &row[4], &row[5], &row[6], &row[7],
                                &row[8], &row[9], &rest);
      EXPECT_EQ(n, 10) << line;
      table.push_back(row);
    }
  }
};

std::string Listing(const std::vector<AccentCommand>& accents) {
  std::string s;
  for (const AccentCommand& a : accents) {
    s += "[" + std::to_string(a.T1) + ", " + std::to_string(a.T2) + ", " + std::to_string(a.Aa) +
         "] ";
  }
  return s;
}

// True when lines beginning with these texts appear in this order in text.
bool InOrder(const std::string& text, const std::vector<std::string>& starts) {
  const std::vector<std::string> lines = Lines(text);
  std::size_t i = 0;
  for (const std::string& s : starts) {
    while (i < lines.size() && lines[i].rfind(s, 0) != 0) ++i;
    if (i == lines.size()) return false;
    ++i;
  }
  return true;
}

// The initial accent commands of contours made from known commands lie near the true
// accents. Tolerances: an onset is set 5 frames before the steepest rise of hfc, and an
// accent's response rises steepest 1/beta = 5 frames after its onset; the 250 ms smoothing
// windows and the 1 Hz high-pass move that steepest point by a few frames, and offsets are
// moved 2 frames earlier. 8 frames (80 ms) is less than the shortest accent of the
// fixtures (120 ms) and half the shortest gap between two accents, so a match cannot be a
// neighbour. The amplitude is a start value for the refinement: 10/9 of the hfc peak,
// 1.4 times that for commands under 40 frames.
TEST(InitialCommands, SyntheticAccentsAreFoundNearTheTrueOnes) {
  constexpr float kTimeTolerance = 8.0f;
  const char* fixtures[] = {"declarative", "two_phrases", "random8"};
  for (const char* name : fixtures) {
    SCOPED_TRACE(name);
    InitialRun run(kFixtures + name + ".f0_ascii");
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    const Commands truth = ReadCommands(kFixtures + name + "_true");
    ASSERT_FALSE(truth.accents.empty());
    const std::vector<AccentCommand>& found = run.pac.accents;

    float worst_t1 = 0.0f, worst_t2 = 0.0f, min_ratio = 10.0f, max_ratio = 0.0f;
    for (const AccentCommand& t : truth.accents) {
      const auto best = std::min_element(found.begin(), found.end(), [&](auto& a, auto& b) {
        return std::fabs(a.T1 - t.T1) + std::fabs(a.T2 - t.T2) <
               std::fabs(b.T1 - t.T1) + std::fabs(b.T2 - t.T2);
      });
      ASSERT_NE(best, found.end());
      worst_t1 = std::max(worst_t1, std::fabs(best->T1 - t.T1));
      worst_t2 = std::max(worst_t2, std::fabs(best->T2 - t.T2));
      min_ratio = std::min(min_ratio, best->Aa / t.Aa);
      max_ratio = std::max(max_ratio, best->Aa / t.Aa);
      EXPECT_LE(std::fabs(best->T1 - t.T1), kTimeTolerance)
          << "true [" << t.T1 << ", " << t.T2 << "], found " << Listing(found);
      EXPECT_LE(std::fabs(best->T2 - t.T2), kTimeTolerance)
          << "true [" << t.T1 << ", " << t.T2 << "], found " << Listing(found);
      EXPECT_GE(best->Aa / t.Aa, 0.7f) << Listing(found);
      EXPECT_LE(best->Aa / t.Aa, 2.0f) << Listing(found);
    }
    // A few extra commands at phrase movements are left for the pruning.
    EXPECT_LE(found.size(), 2 * truth.accents.size()) << Listing(found);
    for (const AccentCommand& a : found) {
      EXPECT_EQ(a.pol, 1);
      EXPECT_FLOAT_EQ(a.beta, 0.2f);
      EXPECT_GT(a.T2 - a.T1, 5.0f);
    }

    // The base frequency: the lowest lfc, close to Fb where the phrase component has
    // decayed.
    const float fb = std::exp(run.pac.ln_fb);
    const float true_fb = std::exp(truth.ln_fb);
    EXPECT_NEAR(fb / true_fb, 1.0f, 0.06f);
    for (const PhraseCommand& p : run.pac.phrases) EXPECT_FLOAT_EQ(p.Ap, 0.1f);
    std::cout << name << ": " << truth.accents.size() << " true accents, " << found.size()
              << " initial; worst onset " << worst_t1 << " frames, worst offset " << worst_t2
              << " frames, Aa/true " << min_ratio << " .. " << max_ratio << ", Fb " << fb
              << " Hz (true " << true_fb << ")\n";
  }
}

TEST(InitialCommands, PhraseCommandsStartBeforeTheOnsetAndAfterPauses) {
  // Voicing starts at frame 30; the pause of two_phrases ends at frame 280. alpha 2/s puts
  // commands 50 frames before both.
  InitialRun run(kFixtures + std::string("two_phrases.f0_ascii"));
  ASSERT_EQ(run.result.status, 0);
  const auto& phrases = run.pac.phrases;
  ASSERT_GE(phrases.size(), 2u);
  EXPECT_FLOAT_EQ(phrases.front().T0, -20.0f);
  EXPECT_EQ(std::count_if(phrases.begin(), phrases.end(),
                          [](const PhraseCommand& p) { return p.T0 == 230.0f; }),
            1);
  for (const PhraseCommand& p : phrases) {
    EXPECT_FLOAT_EQ(p.alpha, 0.02f);
    EXPECT_FLOAT_EQ(p.T0e, 499.0f);
  }
  EXPECT_TRUE(InOrder(run.log, {"First phrase command found after contour onset!"}));
}

TEST(InitialCommands, SpeechRunsWriteCommandsTableAndEveryStageLine) {
  const std::string contours[] = {kFixtures + "question.f0_ascii", kFixtures + "statement.f0_ascii",
                                  std::string(PROJECT_SOURCE_DIR) + "/examples/speech.f0_ascii"};
  for (const std::string& contour : contours) {
    SCOPED_TRACE(contour);
    InitialRun run(contour);
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_EQ(run.result.err, "");
    const Commands& pac = run.pac;
    ASSERT_FALSE(pac.phrases.empty());
    ASSERT_FALSE(pac.accents.empty());
    const int n_frames = static_cast<int>(Lines(ReadText(contour)).size());
    ASSERT_EQ(static_cast<int>(run.table.size()), n_frames);
    for (const AccentCommand& a : pac.accents) {
      EXPECT_GT(a.T2 - a.T1, 5.0f) << Listing(pac.accents);
      EXPECT_GE(a.T1, -25.0f);
      EXPECT_LE(a.T2, n_frames + 5.0f);
      EXPECT_GT(a.Aa, 0.0f);
    }
    for (size_t i = 1; i < pac.phrases.size(); ++i) {
      EXPECT_GT(pac.phrases[i].T0, pac.phrases[i - 1].T0);
    }
    const float fb = std::exp(pac.ln_fb);
    EXPECT_GT(fb, 60.0f);
    EXPECT_LT(fb, 200.0f);
    // The components add up to the smoothed contour on every frame: lfc holds the
    // phrase part above ln Fb, hfc the accent part.
    for (int k = 0; k < n_frames; ++k) {
      const auto& row = run.table[k];
      EXPECT_NEAR(row[3] + row[4] + row[9], row[2], 1e-4) << "frame " << k;
      EXPECT_NEAR(row[9], pac.ln_fb, 1e-5);
    }
    EXPECT_TRUE(InOrder(run.result.out, {"found ", "Found filter order 501 ", "offset ",
                                         "Found minimum! at ", "*******total_delta "}))
        << run.result.out;
    EXPECT_TRUE(InOrder(run.log, {"n_f0_start ",
                                  "Positive only accent commands based on "
                                  "minimum criterion",
                                  "offset ", "Accent commands based on HFC derivative criterion",
                                  "0 T1 ", "fmin ", "0 T1 ", "*******total_delta "}))
        << run.log;
  }
}

TEST(InitialCommands, FixedBaseFrequencyIsKept) {
  InitialRun run(kFixtures + std::string("declarative.f0_ascii"), "70");
  ASSERT_EQ(run.result.status, 0);
  // ln and exp in single precision: 70 comes back as 69.999992.
  const std::size_t at = run.log.find("\nfmin ");
  ASSERT_NE(at, std::string::npos) << run.log;
  EXPECT_NEAR(std::stod(run.log.substr(at + 6)), 70.0, 1e-4);
  EXPECT_NEAR(std::exp(run.pac.ln_fb), 70.0f, 1e-3);
  EXPECT_NEAR(run.table[100][9], std::log(70.0), 1e-6);
}

TEST(InitialCommands, ContourWithoutAccentsEndsBeforeRefinement) {
  // Three voiced frames: no stretch of hfc is long enough for an accent command.
  std::string text;
  for (int k = 0; k < 100; ++k) {
    text += (k >= 40 && k <= 42) ? "120.000000 1.000000 10000.000000 0.900000\n"
                                 : "0.000000 0.000000 0.000000 0.400000\n";
  }
  TempDir source;
  testing::WriteText(source.File("tiny.f0_ascii"), text);
  InitialRun run(source.File("tiny.f0_ascii"), "auto", "2");
  EXPECT_EQ(run.result.status, 2);
  const std::vector<std::string> out = Lines(run.result.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "number phrase commands 1 number accent commands 0, exiting !");
  EXPECT_TRUE(run.table.empty());
}

TEST(InitialCommands, FilterFileIsTakenFromTheWorkingDirectoryThenBesideTheProgram) {
  const std::string contour = kFixtures + "declarative.f0_ascii";
  // A filter of order 1 in the working directory wins over the one beside the program.
  {
    TempDir dir;
    std::filesystem::copy_file(contour, dir.File("take.f0_ascii"));
    testing::WriteText(dir.File("accent1Hz.fir"), "ORDER OF ZERO FACTOR\n1\nc\n1.0\n");
    const ProgramResult r = RunProgram(
        ConturonPath(), {"take.f0_ascii", "0", "1", "0.0001", "auto", "2"}, dir.path().string());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nFound filter order 1 \n"), std::string::npos) << r.out;
  }
  // A program without a filter beside it, run where there is none either.
  {
    TempDir dir;
    std::filesystem::copy_file(contour, dir.File("take.f0_ascii"));
    std::filesystem::create_directory(dir.File("bin"));
    std::filesystem::copy_file(ConturonPath(), dir.File("bin/Conturon"));
    const ProgramResult r =
        RunProgram(dir.File("bin/Conturon"), {"take.f0_ascii", "0", "1", "0.0001", "auto", "2"},
                   dir.path().string());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "found 300 data points\nCouldn't open filter accent1Hz.fir\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("take.PAC")));
  }
}

// An installed program (prefix/bin) takes the filter from prefix/share/pitchwright.
TEST(InitialCommands, InstalledProgramFindsTheFilterInItsDataFolder) {
  TempDir dir;
  std::filesystem::copy_file(kFixtures + "declarative.f0_ascii", dir.File("take.f0_ascii"));
  std::filesystem::create_directories(dir.File("prefix/bin"));
  std::filesystem::create_directories(dir.File("prefix/share/pitchwright"));
  std::filesystem::copy_file(ConturonPath(), dir.File("prefix/bin/Conturon"));
  testing::WriteText(dir.File("prefix/share/pitchwright/accent1Hz.fir"),
                     "ORDER OF ZERO FACTOR\n1\nc\n1.0\n");
  const ProgramResult r =
      RunProgram(dir.File("prefix/bin/Conturon"),
                 {"take.f0_ascii", "0", "1", "0.0001", "auto", "2"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nFound filter order 1 \n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace extract
