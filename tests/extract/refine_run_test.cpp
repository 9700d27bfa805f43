// Runs of the Conturon programs through the refinement stages, on contours made from
// known commands; the earlier build is run beside the current one where they differ.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "extract/pac_file.h"
#include "support/capture.h"
#include "support/commands.h"
#include "support/program_runner.h"
#include "support/synthetic_utterance.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::CapturedIo;
using testing::CountOf;
using testing::FinalError;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramResult;
using testing::ReadText;
using testing::RunProgram;
using testing::TempDir;
using testing::Utterance;
using testing::WriteText;

std::string EarlierPath() { return std::string(BUILD_ROOT_DIR) + "/extract/Conturon-earlier"; }

struct Folder {
  TempDir dir;
  std::string Path(const std::string& name) const { return dir.File(name); }
  ProgramResult Run(const std::string& program, const std::vector<std::string>& args) const {
    return RunProgram(program, args, dir.path().string());
  }
  std::string Log() const { return ReadText(Path("interpolation.txt")); }
  // Writes the contour and a start PAC file with the given commands.
  void Prepare(const Utterance& u, const std::vector<PhraseCommand>& phr,
               const std::vector<AccentCommand>& acc, float fb) const {
    WriteText(Path("u.f0_ascii"), u.F0Ascii());
    CapturedIo cap;
    ASSERT_GT(WritePac(phr, acc, std::log(fb), Path("u"), u.n, 1, cap.io()), 0);
  }
  bool ReadCommands(std::vector<PhraseCommand>& phr, std::vector<AccentCommand>& acc,
                    float& ln_fb) const {
    CapturedIo cap;
    return ReadPac(phr, acc, ln_fb, Path("u"), cap.io()) > 0;
  }
};

// Start commands a little off the true ones, as an earlier run or a user would leave them.
void Perturbed(const Utterance& u, std::vector<PhraseCommand>& phr,
               std::vector<AccentCommand>& acc) {
  phr = u.phrases;
  acc = u.accents;
  for (PhraseCommand& p : phr) p.Ap = 0.1f;
  phr[1].T0 += 6.0f;
  for (std::size_t i = 0; i < acc.size(); ++i) {
    acc[i].T1 += (i % 2 ? 4.0f : -3.0f);
    acc[i].T2 += (i % 2 ? -3.0f : 4.0f);
    acc[i].Aa *= (i % 2 ? 0.7f : 1.3f);
  }
}

TEST(RefinementRun, EntryTwoExitThreeFitsTheSplineContourOnly) {
  Folder f;
  const Utterance u;
  std::vector<PhraseCommand> phr;
  std::vector<AccentCommand> acc;
  Perturbed(u, phr, acc);
  f.Prepare(u, phr, acc, 95.0f);
  const ProgramResult r =
      f.Run(testing::ConturonPath(), {"u.f0_ascii", "2", "3", "0.0001", "auto", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Fitting to spline contour !\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("Fitting to extracted contour")));
  EXPECT_THAT(r.out, Not(HasSubstr("Optimizing accents")));
  const std::string log = f.Log();
  EXPECT_THAT(log, HasSubstr("********************after delete*******************\n"));
  EXPECT_GT(CountOf(log, "nach fmin:  delta "), 2);
  // The table of exit point 3 holds every frame.
  EXPECT_EQ(CountOf(ReadText(f.Path("u.3.txt")), "\n"), u.n);
  // The PAC file read at the start was replaced by commands closer to the true ones.
  std::vector<PhraseCommand> p_end;
  std::vector<AccentCommand> a_end;
  float ln_fb = 0.0f;
  ASSERT_TRUE(f.ReadCommands(p_end, a_end, ln_fb));
  ASSERT_EQ(a_end.size(), u.accents.size());
  double start_error = 0.0, end_error = 0.0;
  for (std::size_t i = 0; i < acc.size(); ++i) {
    start_error += std::fabs(acc[i].Aa - u.accents[i].Aa);
    end_error += std::fabs(a_end[i].Aa - u.accents[i].Aa);
  }
  EXPECT_LT(end_error, start_error * 0.5);
  EXPECT_NEAR(p_end[1].Ap, u.phrases[1].Ap, 0.1f);
}

TEST(RefinementRun, EntryThreeEndsWithASmallError) {
  Folder f;
  const Utterance u;
  std::vector<PhraseCommand> phr;
  std::vector<AccentCommand> acc;
  Perturbed(u, phr, acc);
  f.Prepare(u, phr, acc, 90.0f);
  const ProgramResult r =
      f.Run(testing::ConturonPath(), {"u.f0_ascii", "3", "4", "0.0001", "auto", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Fitting to extracted contour !\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("Fitting to spline contour")));
  EXPECT_THAT(r.out, HasSubstr(" (weighted log f0)\n"));
  // One "nach" line per search and pass; the log's pass lines and the final error line
  // share their start.
  const std::string log = f.Log();
  const int passes = CountOf(r.out, " (weighted log f0)\n");
  for (const char* nach : {"nach Aa:     delta ", "nach fmin:  delta ", "nach T1:     delta ",
                           "nach T2:     delta ", "nach Ap:     delta ", "nach T0:     delta "})
    EXPECT_EQ(CountOf(log, nach), passes) << nach;
  EXPECT_EQ(CountOf(log, "*******total_delta "), passes + 1);
  const double e = FinalError(r.out);
  EXPECT_GE(e, 0.0);
  EXPECT_LT(e, 0.01) << r.out;
  EXPECT_TRUE(std::filesystem::exists(f.Path("u.4.txt")));
}

TEST(RefinementRun, FixedBaseFrequencyStaysAndSkipsItsSearch) {
  Folder f;
  const Utterance u;
  std::vector<PhraseCommand> phr;
  std::vector<AccentCommand> acc;
  Perturbed(u, phr, acc);
  f.Prepare(u, phr, acc, 120.0f);
  const ProgramResult r =
      f.Run(testing::ConturonPath(), {"u.f0_ascii", "2", "4", "0.0001", "90", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(f.Log(), Not(HasSubstr("nach fmin")));
  float ln_fb = 0.0f;
  ASSERT_TRUE(f.ReadCommands(phr, acc, ln_fb));
  EXPECT_NEAR(std::exp(ln_fb), 90.0f, 1e-3);
}

// The earlier build reads the PAC file at the start of steps 15 and 16 as well as in
// step 17; the current one once at entry and once in step 17.
TEST(EarlierBuild, ReadsThePacFileAtEachLaterStep) {
  struct Case {
    const char* entry;
    int current_reads;
    int earlier_reads;
  };
  const Case cases[] = {{"2", 2, 3}, {"3", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Folder f;
    const Utterance u;
    std::vector<PhraseCommand> phr;
    std::vector<AccentCommand> acc;
    Perturbed(u, phr, acc);
    f.Prepare(u, phr, acc, 90.0f);
    const std::vector<std::string> args = {"u.f0_ascii", c.entry, "4", "0.0001", "auto", "2"};
    const ProgramResult current = f.Run(testing::ConturonPath(), args);
    f.Prepare(u, phr, acc, 90.0f);
    const ProgramResult earlier = f.Run(EarlierPath(), args);
    ASSERT_EQ(current.status, 0) << current.err;
    ASSERT_EQ(earlier.status, 0) << earlier.err;
    EXPECT_EQ(CountOf(current.out, "input pac: "), c.current_reads);
    EXPECT_EQ(CountOf(earlier.out, "input pac: "), c.earlier_reads);
    EXPECT_LT(FinalError(earlier.out), 0.01);
    // Only the earlier build reports the count after the short-command pass.
    EXPECT_EQ(CountOf(current.out, "acc_cnt "), 0);
    EXPECT_EQ(CountOf(earlier.out, "acc_cnt "), c.entry[0] == '2' ? 1 : 0);
  }
}

// Frame k of the per-run table: the values of the row, or empty.
std::vector<double> TableRow(const std::string& table, int k) {
  std::istringstream in(table);
  std::string line;
  for (int i = 0; i <= k && std::getline(in, line); ++i) {
  }
  std::vector<double> row;
  std::istringstream fields(line);
  for (double v; fields >> v;) row.push_back(v);
  return row;
}

TEST(EarlierBuild, KeepsLowValuesAndSpikes) {
  Folder f;
  const Utterance u;
  std::string text = u.F0Ascii();
  // Frame 100 at 25 Hz, frame 150 a spike of twice its neighbours.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines[100] = "25.000000 1.000000 10000.000000 0.900000";
  const double hz149 = std::stod(lines[149]);
  char spike[128];
  std::snprintf(spike, sizeof spike, "%f 1.000000 10000.000000 0.900000", hz149 * 2.0);
  lines[150] = spike;
  text.clear();
  for (const std::string& l : lines) text += l + "\n";
  WriteText(f.Path("u.f0_ascii"), text);
  CapturedIo cap;
  ASSERT_GT(WritePac(u.phrases, u.accents, std::log(u.fb), f.Path("u"), u.n, 1, cap.io()), 0);
  const std::vector<std::string> args = {"u.f0_ascii", "4", "4", "0.0001", "auto", "2"};

  const ProgramResult current = f.Run(testing::ConturonPath(), args);
  ASSERT_EQ(current.status, 0) << current.err;
  EXPECT_THAT(current.out, HasSubstr("removed value 150\n"));
  const std::string current_table = ReadText(f.Path("u.4.txt"));
  const ProgramResult earlier = f.Run(EarlierPath(), args);
  ASSERT_EQ(earlier.status, 0) << earlier.err;
  EXPECT_THAT(earlier.out, Not(HasSubstr("removed value")));
  const std::string earlier_table = ReadText(f.Path("u.4.txt"));

  // Column 2 is lf0: the unvoiced marker 3.0 where a value was cleared, ln F0 otherwise.
  EXPECT_NEAR(TableRow(current_table, 100).at(1), 3.0, 1e-6);
  EXPECT_NEAR(TableRow(earlier_table, 100).at(1), std::log(25.0), 1e-4);
  EXPECT_NEAR(TableRow(current_table, 150).at(1), 3.0, 1e-6);
  EXPECT_NEAR(TableRow(earlier_table, 150).at(1), std::log(hz149 * 2.0), 1e-4);
}

}  // namespace
}  // namespace extract
