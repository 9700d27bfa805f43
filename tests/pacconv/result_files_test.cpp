// The result files of Conturon's options and of pacconv: what they hold, that they are
// written only when asked for, and that other tools read them.
#include "extract/run/result_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/pac.h"
#include "pacconv/pac_conversion.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using test_support::ConturonPath;
using test_support::ReadAll;
using test_support::RunProgram;
using test_support::TempDir;

// Ends in a slash because the tests append bare file names to it. They copy what they need into a
// temporary folder first, so that results are written there and not into the source tree.
const std::string kExamples = std::string(PROJECT_SOURCE_DIR) + "/examples/";
std::string PacconvPath() { return std::string(BUILD_ROOT_DIR) + "/pacconv/pacconv"; }

// A small set of commands with one instance of each case the grid has to handle: a phrase command
// before time 0, two accents that overlap, and an accent with negative amplitude. The expected
// values in TiersHoldTheCommands are worked out from these numbers, so a change here means
// recounting them there.
formats::PacFile Commands() {
  formats::PacFile pac;
  pac.name = "take";
  // At 10 ms a frame the contour ends at 2.0 s.
  pac.frameCount = 200;
  pac.fb = 100.0;
  pac.phrases = {{-0.4, 2.0, 0.5, 2.0}, {1.2, 2.0, 0.25, 2.0}};
  // Onset and offset in seconds, then the amplitude; the last field carries the amplitude's sign.
  pac.accents = {{0.30, 0.60, 0.4, 20.0, 1},
                 {0.50, 0.90, 0.2, 20.0, 1},  // overlaps the one before
                 {1.40, 1.70, -0.25, 20.0, -1}};
  return pac;
}

TEST(CommandGrid, TiersHoldTheCommands) {
  // The last label ends at 2.1 s, past the 2.0 s of the contour, so that the upper end of the
  // domain has to come from the labels.
  const std::vector<formats::textgrid::GridInterval> labels = {{0.0, 0.8, "a"}, {0.8, 2.1, ""}};
  const formats::textgrid::Grid grid = CommandGrid(Commands(), labels);
  // The domain takes in the phrase command before the contour and the label after it.
  EXPECT_DOUBLE_EQ(grid.xminS, -0.4);
  // The later of the contour's end (200 frames, 2.0 s) and the last label's end (2.1 s).
  EXPECT_DOUBLE_EQ(grid.xmaxS, 2.1);
  // One phrase tier, two accent tiers because of the overlap, and one label tier. The assertion
  // stops the test here on a wrong count, before the indexing below would read past the end.
  ASSERT_EQ(grid.tiers.size(), 4u);
  EXPECT_EQ(grid.tiers[0].name, "phrase");
  EXPECT_TRUE(grid.tiers[0].pointTier);
  ASSERT_EQ(grid.tiers[0].marks.size(), 2u);
  EXPECT_EQ(grid.tiers[0].marks[1].mark, "0.250");
  EXPECT_EQ(grid.tiers[1].name, "accent");
  // The accents 0.30 to 0.60 and 1.40 to 1.70 stay on the first tier. The grid lists the commands
  // alone; the gaps between them are not intervals at this stage.
  ASSERT_EQ(grid.tiers[1].intervals.size(), 2u);
  EXPECT_EQ(grid.tiers[1].intervals[1].text, "-0.250");  // a fall reads as such
  EXPECT_EQ(grid.tiers[2].name, "accent 2");             // the overlapping one
  ASSERT_EQ(grid.tiers[2].intervals.size(), 1u);
  EXPECT_DOUBLE_EQ(grid.tiers[2].intervals[0].xminS, 0.5);
  EXPECT_EQ(grid.tiers[3].name, "label");
}

TEST(CommandGrid, SinglePrecisionTimesComeOutAsThePacFilePrintsThem) {
  formats::PacFile pac;
  pac.frameCount = 100;
  pac.phrases = {{static_cast<float>(-41.0f / 100.0f), 1.0, 0.3, 2.0}};
  pac.accents = {{static_cast<float>(37.63f / 100.0f), static_cast<float>(0.55f), 0.3, 20.0, 1}};
  const std::string text = formats::textgrid::Format(CommandGrid(pac, {}));
  // The blank and line end belong to the search text: they make sure the number stops there, where
  // a bare "-0.41" would also match a longer run of digits.
  EXPECT_NE(text.find("number = -0.41 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("xmin = 0.3763 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("xmax = 0.55 \n"), std::string::npos) << text;
}

// An accent whose onset lies a rounding error before the offset of the one before it (as
// the extraction's single-precision times can, and a PAC file's four decimals cannot)
// touches it: one tier, as when the same commands are read from the PAC file.
TEST(CommandGrid, AnOnsetThatRoundsToTheOffsetBeforeItIsNoOverlap) {
  formats::PacFile pac;
  pac.frameCount = 100;
  // The second accent starts 0.0000008 s before the first one ends. To four decimals both times
  // are 0.4800, so the two only touch.
  pac.accents = {{0.25, 0.4800004, 0.3, 20.0, 1}, {0.4799996, 0.84, 0.06, 20.0, 1}};
  const formats::textgrid::Grid grid = CommandGrid(pac, {});
  // The accent tier stands at index 1 although there are no phrase commands, so the phrase tier is
  // kept even when empty. Without labels there is no label tier.
  ASSERT_EQ(grid.tiers.size(), 2u);
  EXPECT_EQ(grid.tiers[1].name, "accent");
  ASSERT_EQ(grid.tiers[1].intervals.size(), 2u);
  // The onset stored in the grid is the rounded one, not 0.4799996.
  EXPECT_DOUBLE_EQ(grid.tiers[1].intervals[1].xminS, 0.48);
}

// The model contour comes in as natural logarithms and goes out in Hz. The second argument marks
// the voiced frames, and an empty one means that every frame gets a point.
TEST(ModelPitchTier, OnePointPerVoicedFrameOnTheFrameGrid) {
  const std::vector<float> ln_f0 = {std::log(100.0f), std::log(110.0f), std::log(120.0f),
                                    std::log(130.0f)};
  const auto all = ModelPitchTier(ln_f0, {});
  ASSERT_EQ(all.points.size(), 4u);
  // The domain ends one frame after the last point: four frames of 10 ms give 0.04 s, while the
  // last point lies at 0.03 s.
  EXPECT_DOUBLE_EQ(all.xmaxS, 0.04);
  const auto voiced = ModelPitchTier(ln_f0, {false, true, false, true});
  ASSERT_EQ(voiced.points.size(), 2u);
  // Frame 1 keeps its own time of 0.01 s; leaving out the unvoiced frame 0 does not shift the
  // points after it.
  EXPECT_DOUBLE_EQ(voiced.points[0].timeS, 0.01);
  EXPECT_NEAR(voiced.points[0].valueHz, 110.0, 1e-3);
  EXPECT_DOUBLE_EQ(voiced.points[1].timeS, 0.03);
}

// A full run on the bundled contour, in a folder of its own.
struct RunFolder {
  TempDir dir;
  // The options go before the positional arguments, which are the same for every run, so two
  // folders differ only by what the options add. The constructor does not check the outcome; each
  // test has to assert the status before it looks at the files.
  explicit RunFolder(const std::vector<std::string>& options) {
    fs::copy_file(kExamples + "speech.f0_ascii", dir.File("speech.f0_ascii"));
    std::vector<std::string> args = options;
    for (const char* a : {"speech.f0_ascii", "0", "4", "0.0001", "auto", "2"}) args.push_back(a);
    status = RunProgram(ConturonPath(), args, dir.path()).status;
  }
  // A set, because the directory iterator gives no fixed order. The input contour is in the folder
  // too and so has to appear in every expected list.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename());
    return names;
  }
  int status = -1;
};

TEST(ConturonResults, WrittenOnlyWhenAskedFor) {
  const RunFolder plain({});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.Files(), (std::set<std::string>{"interpolation.txt", "speech.4.txt", "speech.PAC",
                                                  "speech.f0_ascii"}));
  // The same run with the options on, in a second folder, so that its files can be compared with
  // those of the plain run.
  const RunFolder all({"--textgrid", "--tsv", "--csv", "--pitchtier", "--json"});
  ASSERT_EQ(all.status, 0);
  EXPECT_EQ(all.Files(),
            (std::set<std::string>{
                "interpolation.txt", "speech.4.txt", "speech.PAC", "speech.f0_ascii",
                "speech.commands.TextGrid", "speech.commands.tsv", "speech.commands.csv",
                "speech.4.tsv", "speech.4.csv", "speech.model.PitchTier", "speech.commands.json"}));
  // The files of the run itself stay byte for byte as without the options.
  for (const char* name : {"speech.4.txt", "speech.PAC"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAll(all.dir.File(name)), ReadAll(plain.dir.File(name)));
  }
  // The per-frame table with its header holds the same numbers as x.4.txt.
  std::string txt = ReadAll(all.dir.File("speech.4.txt"));
  std::string tsv = ReadAll(all.dir.File("speech.4.tsv"));
  const std::size_t header_end = tsv.find('\n');
  // The header is compared before the tabs are replaced below, so this also pins the tab as
  // separator.
  EXPECT_EQ(tsv.substr(0, header_end),
            "time_s\tln_f0\tln_f0_smoothed\tln_f0_low\tln_f0_high\taccent_component\t"
            "phrase_component\taccent_signal\tphrase_signal\tln_fb");
  // The text table separates its columns with a blank. Replacing one character by one leaves
  // header_end valid for the next line.
  for (char& c : tsv) c = c == '\t' ? ' ' : c;
  EXPECT_EQ(tsv.substr(header_end + 1), txt);
  // pacconv on the run's PAC file gives the run's own files.
  for (const char* option : {"--textgrid", "--tsv", "--json", "--pitchtier"}) {
    SCOPED_TRACE(option);
    // With "-o -" the result goes to standard output, so the run's own files are not overwritten
    // before the comparison. The program has to work in the run's folder: for the PitchTier it
    // takes the voiced frames from the contour that lies beside the PAC file.
    const auto conv = RunProgram(PacconvPath(), {option, "-o", "-", "speech.PAC"}, all.dir.path());
    ASSERT_EQ(conv.status, 0) << conv.err;
    // Any option not named here falls through to the PitchTier, so a new entry in the loop needs
    // its own branch.
    const std::string name = std::string(option) == "--textgrid" ? "speech.commands.TextGrid"
                             : std::string(option) == "--tsv"    ? "speech.commands.tsv"
                             : std::string(option) == "--json"   ? "speech.commands.json"
                                                                 : "speech.model.PitchTier";
    EXPECT_EQ(conv.out, ReadAll(all.dir.File(name)));
  }
}

// --commands-tsv writes the commands table of --tsv, without the per-frame table.
TEST(ConturonResults, CommandsTsvLeavesOutThePerFrameTable) {
  const RunFolder commands({"--commands-tsv"});
  ASSERT_EQ(commands.status, 0);
  EXPECT_EQ(commands.Files(),
            (std::set<std::string>{"interpolation.txt", "speech.4.txt", "speech.PAC",
                                   "speech.f0_ascii", "speech.commands.tsv"}));
  const RunFolder both({"--tsv"});
  ASSERT_EQ(both.status, 0);
  EXPECT_EQ(ReadAll(commands.dir.File("speech.commands.tsv")),
            ReadAll(both.dir.File("speech.commands.tsv")));
  // Shows that --tsv does write the per-frame table, so that its absence from the exact list above
  // is the effect of --commands-tsv.
  EXPECT_TRUE(fs::exists(both.dir.File("speech.4.tsv")));
}

TEST(ConturonResults, AFileThatCannotBeWrittenFailsTheRun) {
  TempDir dir;
  fs::copy_file(kExamples + "speech.f0_ascii", dir.File("speech.f0_ascii"));
  // A directory of that name makes opening the file for writing fail whatever rights the user has,
  // which a read-only file would not do for root.
  fs::create_directory(dir.File("speech.commands.json"));  // in the way of the file
  const auto run = RunProgram(
      ConturonPath(), {"--json", "speech.f0_ascii", "0", "4", "0.0001", "auto", "2"}, dir.path());
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.err.find("*** error : Cannot write "), std::string::npos) << run.err;
}

TEST(Pacconv, TsvReadsBackThroughPythonsCsvModule) {
  TempDir dir;
  fs::copy_file(kExamples + "speech.PAC", dir.File("x.PAC"));
  ASSERT_EQ(RunProgram(PacconvPath(), {"--tsv", "--csv", "x.PAC"}, dir.path()).status, 0);
  // Read only for the number of commands. A successful read also means that the file holds all the
  // commands it announces, which the unchecked indexing of the lines below relies on.
  const auto pac = formats::ReadPac(dir.File("x.PAC"), formats::PacRules::kExtraction);
  ASSERT_TRUE(pac.ok());
  // Python prints each row's values to the PAC file's precision; they must be its text.
  const std::string script =
      "import csv, sys\n"
      "for name, sep in (('x.commands.tsv', '\\t'), ('x.commands.csv', ',')):\n"
      "    with open(name, newline='') as f:\n"
      "        for r in csv.DictReader(f, delimiter=sep):\n"
      "            end = r['t0e_s'] if r['kind'] == 'phrase' else r['offset_s']\n"
      "            print('%7.4f %7.4f %7.4f %7.4f' % (float(r['onset_s']), float(end),\n"
      "                  float(r['amplitude']), float(r['time_constant_per_s'])))\n"
      "        print('%f' % float(r['fb_hz']))\n";
  const auto py = RunProgram("/usr/bin/env", {"python3", "-c", script}, dir.path());
  ASSERT_EQ(py.status, 0) << py.err;
  // The command lines of the PAC file, then Fb.
  const std::string text = ReadAll(dir.File("x.PAC"));
  std::vector<std::string> lines;
  // Splits at the line ends. A last line without one is kept, since substr cuts an overlong
  // length, and a final line end adds no empty line.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  const std::size_t commands = pac->phrases.size() + pac->accents.size();
  std::string expected;
  // The commands start at index 20, one per line, phrases before accents, in the order in which
  // the script prints the rows.
  for (std::size_t k = 20; k < 20 + commands; ++k) expected += lines[k] + "\n";
  // The script prints Fb once after the rows of a table, so it comes last here, though the PAC
  // file has it earlier, at index 9.
  expected += lines[9] + "\n";
  // Twice, because the script goes through the TSV and then the CSV, and both must give the same
  // text.
  EXPECT_EQ(py.out, expected + expected);
}

// Status 2 stands for a command line that makes no sense, status 1 for a file that cannot be read
// or written.
TEST(Pacconv, RefusesWhatItCannotDo) {
  TempDir dir;
  fs::copy_file(kExamples + "speech.PAC", dir.File("x.PAC"));
  // The first 300 bytes keep the start of the file but lose commands that it announces.
  dir.Write("short.PAC", ReadAll(dir.File("x.PAC")).substr(0, 300));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case kCases[] = {
      {"no output", {"x.PAC"}, 2, "nothing to write"},
      {"no PAC file", {"--tsv"}, 2, "no PAC file given"},
      {"-o with two outputs", {"--tsv", "--json", "-o", "y", "x.PAC"}, 2, "-o goes with exactly"},
      {"unknown option", {"--svg", "x.PAC"}, 2, "unknown option --svg"},
      {"missing PAC file", {"--tsv", "none.PAC"}, 1, "Cannot open"},
      {"cut PAC file", {"--tsv", "short.PAC"}, 1, "ends before its announced commands"},
      {"missing contour", {"--pitchtier", "--f0", "none.f0_ascii", "x.PAC"}, 1, "Cannot open"},
      {"missing labels", {"--textgrid", "--labels", "none.lab", "x.PAC"}, 1, "Cannot open"},
      {"output folder missing", {"--json", "-o", "no/such/x.json", "x.PAC"}, 1, "Cannot write"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto run = RunProgram(PacconvPath(), c.args, dir.path());
    EXPECT_EQ(run.status, c.status);
    // The message need only occur somewhere in the error output, so the cases hold just its
    // telling part.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Nothing was written beside the PAC files.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"x.PAC", "short.PAC"}));
}

// The same command runs twice, first with the PAC file alone and then with the contour of the same
// base name beside it. The second run overwrites the first result, which is why that one is read
// in between.
TEST(Pacconv, PitchTierKeepsTheVoicedFramesOfTheContourBeside) {
  TempDir dir;
  fs::copy_file(kExamples + "speech.PAC", dir.File("speech.PAC"));
  ASSERT_EQ(RunProgram(PacconvPath(), {"--pitchtier", "speech.PAC"}, dir.path()).status, 0);
  const std::string all = ReadAll(dir.File("speech.model.PitchTier"));
  fs::copy_file(kExamples + "speech.f0_ascii", dir.File("speech.f0_ascii"));
  ASSERT_EQ(RunProgram(PacconvPath(), {"--pitchtier", "speech.PAC"}, dir.path()).status, 0);
  const std::string voiced = ReadAll(dir.File("speech.model.PitchTier"));
  const auto pac = formats::ReadPac(dir.File("speech.PAC"), formats::PacRules::kExtraction);
  ASSERT_TRUE(pac.ok());
  EXPECT_NE(all.find("points: size = " + std::to_string(pac->frameCount) + " \n"),
            std::string::npos);
  // Fewer points than the PAC file has frames: only the voiced frames of the bundled contour
  // remain.
  EXPECT_NE(voiced.find("points: size = 420 \n"), std::string::npos);
}

}  // namespace
}  // namespace extract
