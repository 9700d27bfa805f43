/*
 * Runs the Conturon program on small made-up inputs and checks its exit status, console output,
 * log and written files. Contour and Pac build the two input texts, a Folder gives a run its own
 * working directory, and RunProgram starts the program there, so relative names resolve inside
 * that folder. Expected numbers come from closed forms, such as ln 110 for a flat 110 Hz contour.
 * The last two tests call into the driver within the test process instead, one for WaitForKey and
 * one for a whole run.
 */
#include "extract/run/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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
using testing::TotalDelta;
using testing::WriteText;

// An f0_ascii text of n frames: unvoiced (F0 0, flag 0) before `first` and after `last`,
// `hz` in between.
std::string Contour(int n, int first, int last, float hz) {
  std::string text;
  char line[128];
  for (int k = 0; k < n; ++k) {
    // Both bounds are inclusive: first 20 and last 279 give 260 voiced frames, the count the error
    // formulas below rely on.
    const bool voiced = k >= first && k <= last;
    std::snprintf(line, sizeof line, "%f %f %f %f\n", voiced ? hz : 0.0f, voiced ? 1.0f : 0.0f,
                  voiced ? 10000.0f : 0.0f, voiced ? 0.9f : 0.4f);
    text += line;
  }
  return text;
}

std::string Pac(const std::string& name, float fb, int n_phrases, int n_accents) {
  std::string text = name + "\n\n\n\n\n\n300\n" + std::to_string(n_phrases) + "\n" +
                     std::to_string(n_accents) + "\n" + std::to_string(fb) +
                     "\n0.01\n0.0\n0\n\n\n\n\n\n\n\n";
  // The command lines must match the counts in the header, phrases first and then accents. All
  // phrases are alike and so are all accents, which is enough for tests that check counts or
  // evaluate entry 4.
  for (int i = 0; i < n_phrases; ++i) text += "-0.2000  2.9900  0.3000  2.0000\n";
  for (int i = 0; i < n_accents; ++i) text += " 0.5000  0.8000  0.2500 20.0000\n";
  return text;
}

// One scratch directory with helpers for a single run. Make a new one for each case:
// interpolation.txt is appended to, so a shared folder would carry log lines and outputs from one
// case into the next.
struct Folder {
  TempDir dir;
  std::string Path(const std::string& name) const { return dir.File(name); }
  // The arguments exclude the program name, so an empty list is a run without arguments. The
  // folder is the working directory, which is where the program puts its log.
  ProgramResult Run(const std::vector<std::string>& args) const {
    return RunProgram(ConturonPath(), args, dir.path().string());
  }
  std::string Log() const { return ReadText(Path("interpolation.txt")); }
};

const char kUsage[] = "Usage: interpolation filename entry exit error Fb|auto alpha [label_ext]\n";

// Covers failures in the order the driver meets them. With too few arguments there is only the
// usage text and no log; from the file name check onwards interpolation.txt already exists.
TEST(Conturon, CommandLineErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out, err;
    // Tells whether the run got as far as opening the log, which separates the argument count
    // check from the later ones.
    bool log_written;
  };
  const Case cases[] = {
      {"no arguments", {}, 255, kUsage, "", false},
      {"five arguments", {"take.f0_ascii", "4", "4", "0.0001", "auto"}, 255, kUsage, "", false},
      {"file name without a dot",
       {"take", "4", "4", "0.0001", "auto", "2"},
       255,
       "Error ! Check file name take\n",
       "",
       true},
      {"dot only in a folder name",
       {"v1.2/take", "4", "4", "0.0001", "auto", "2"},
       255,
       "Error ! Check file name v1.2/take\n",
       "",
       true},
      {"missing contour",
       {"take.f0_ascii", "4", "4", "0.0001", "auto", "2"},
       255,
       "",
       "take.f0_ascii does not exist!\n",
       true},
      {"table folder missing",
       {"nodir/take.f0_ascii", "4", "4", "0.0001", "auto", "2"},
       255,
       "",
       "*** error : cannot create nodir/take.4.txt.\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps the existence check on the log meaningful, since a log
    // from the previous case would satisfy it.
    Folder folder;
    const ProgramResult r = folder.Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(std::filesystem::exists(folder.Path("interpolation.txt")), c.log_written);
  }
}

TEST(Conturon, RefusesABaseNameWithALineBreak) {
  // The base name is line 1 of the PAC file: a line break would split it, and every
  // count of the header would be read from the wrong line.
  for (const std::string name : {"take\none", "take\rone"}) {
    SCOPED_TRACE(name);
    Folder folder;
    // The contour exists under the odd name, so the refusal can only come from the line break and
    // not from a missing input.
    WriteText(folder.Path(name + ".f0_ascii"), Contour(100, 10, 90, 120.0f));
    const ProgramResult r = folder.Run({name + ".f0_ascii", "0", "4", "0.0001", "auto", "2"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Error ! Check file name " + name +
                         ".f0_ascii\n*** error : the base name holds a line break, which would "
                         "split the first line of the PAC file.\n");
    // The refusal has to come before any output is created, so neither the PAC file nor the table
    // may exist.
    EXPECT_FALSE(std::filesystem::exists(folder.Path(name + ".PAC")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path(name + ".4.txt")));
  }
}

// The program derives its output names from the stem: the table from the exit point, the PAC file
// from the extension PAC, and syl_data.dat. Each case makes one of them the same file as an input.
// Exit 4 with stem take gives take.4.txt, so the label extension 4.txt collides with the table.
TEST(Conturon, RefusesAnOutputThatIsAnInput) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::string stem;
    std::string label_ext;  // empty: no label file
    // Sets up links, or is null when the names alone collide. The link cases need more than a
    // comparison of names, because two different names lead to one file there.
    void (*prepare)(const Folder&);
    std::string err;
  };
  const Case cases[] = {
      {"the table is the label file", "take", "4.txt", nullptr,
       "*** error : take.4.txt would replace the input take.4.txt.\n"},
      {"the PAC file is the label file", "take", "PAC", nullptr,
       "*** error : take.PAC would replace the input take.PAC.\n"},
      {"the syllable table is the label file", "syl_data", "dat", nullptr,
       "*** error : syl_data.dat would replace the input syl_data.dat.\n"},
      {"the table is a hard link to the contour", "take", "",
       [](const Folder& f) { fs::create_hard_link(f.Path("take.f0_ascii"), f.Path("take.4.txt")); },
       "*** error : take.4.txt would replace the input take.f0_ascii.\n"},
      {"the PAC file is a symbolic link to the label file", "take", "lab",
       [](const Folder& f) { fs::create_symlink(f.Path("take.lab"), f.Path("take.PAC")); },
       "*** error : take.PAC would replace the input take.lab.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const std::string contour = Contour(100, 10, 90, 120.0f);
    const std::string labels = "separator ;\nfields 1\n#\n0.500000 26 ka\n";
    WriteText(folder.Path(c.stem + ".f0_ascii"), contour);
    std::vector<std::string> args = {c.stem + ".f0_ascii", "0", "4", "0.0001", "auto", "2"};
    // With an empty extension this is just the stem and a dot; it is then neither written nor
    // read.
    const std::string label_path = folder.Path(c.stem + "." + c.label_ext);
    if (!c.label_ext.empty()) {
      WriteText(label_path, labels);
      args.push_back(c.label_ext);
    }
    // Runs after the inputs are written, because a hard link can only be made to a file that
    // exists.
    if (c.prepare != nullptr) c.prepare(folder);
    const ProgramResult r = folder.Run(args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, c.err);
    // Opening an input for writing would already have emptied it, so unchanged contents show that
    // the check came before the output was opened.
    EXPECT_EQ(ReadText(folder.Path(c.stem + ".f0_ascii")), contour);
    if (!c.label_ext.empty()) {
      EXPECT_EQ(ReadText(label_path), labels);
    }
  }
}

TEST(Conturon, LogThatCannotBeOpenedStopsTheRun) {
  Folder folder;
  // A directory with the log's name makes opening it for append fail whatever the user's
  // permissions are, which a read-only file would not do for root.
  std::filesystem::create_directory(folder.Path("interpolation.txt"));
  WriteText(folder.Path("take.f0_ascii"), Contour(100, 10, 90, 120.0f));
  const ProgramResult r = folder.Run({"take.f0_ascii", "4", "4", "0.0001", "auto", "2"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "*** error : cannot open interpolation.txt for appending.\n");
}

TEST(Conturon, EntryFourTablesTheContourAgainstTheFileFb) {
  Folder folder;
  WriteText(folder.Path("take.f0_ascii"), Contour(300, 20, 279, 110.0f));
  WriteText(folder.Path("take.PAC"), Pac("take", 100.0f, 2, 3));
  // No take.wav exists: the argument only supplies the stem, and the program reads take.f0_ascii
  // and take.PAC.
  const ProgramResult r = folder.Run({"take.wav", "4", "4", "0.0001", "auto", "2"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");

  // Every frame: time, lf0, spline, lfc, hfc, accent and phrase components and signals
  // (all 0: no command stage ran), ln Fb from the file.
  const std::vector<std::string> table = Lines(ReadText(folder.Path("take.4.txt")));
  ASSERT_EQ(table.size(), 300u);
  // The two ends of the file, both sides of the first voiced frame, a frame in the middle and the
  // last voiced frame.
  for (int k : {0, 19, 20, 150, 279, 299}) {
    SCOPED_TRACE("frame " + std::to_string(k));
    double v[10];
    char rest = 0;
    // The trailing %c makes a surplus column visible: sscanf returns 10 only when nothing follows
    // the tenth number, and 11 otherwise.
    ASSERT_EQ(std::sscanf(table[k].c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf%c", &v[0],
                          &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &rest),
              10)
        << table[k];
    const bool voiced = k >= 20 && k <= 279;
    EXPECT_NEAR(v[0], k / 100.0, 1e-6);
    // Unvoiced frames have no logarithm to show and carry 3.0 in this column, while the spline in
    // the next one continues the voiced value over them.
    EXPECT_NEAR(v[1], voiced ? std::log(110.0) : 3.0, 1e-6);
    // The smoothing cubics and the high-pass filter reproduce a constant to float precision.
    EXPECT_NEAR(v[2], std::log(110.0), 1e-4) << "held ends";
    EXPECT_EQ(v[3], 0.0) << "lfc";
    EXPECT_NEAR(v[4], 0.0, 1e-4) << "hfc";
    for (int c = 5; c < 9; ++c) EXPECT_EQ(v[c], 0.0) << "column " << c;
    EXPECT_NEAR(v[9], std::log(100.0), 1e-6);
  }

  // Error of a flat model at ln 100 against ln 110 over the 260 voiced frames, divided by
  // the frames minus one.
  double e = 0, factor = 0;
  ASSERT_TRUE(TotalDelta(r.out, e, factor)) << r.out;
  // ln 1.1 is 0.095310, and times 260/259 it is 0.095678. The factor is the exponential of that,
  // about 1.10040, not exactly 1.1.
  EXPECT_NEAR(e, std::log(1.1) * 260 / 259, 1e-5);
  EXPECT_NEAR(factor, std::exp(std::log(1.1) * 260 / 259), 1e-5);
  const std::string log = folder.Log();
  const std::string last_line = Lines(log).back();
  // The closing line goes to the log and to standard output alike, so the text from the last run
  // of asterisks must equal the last line of the log.
  EXPECT_EQ(last_line + "\n", r.out.substr(r.out.rfind("*******")));
  // Compares the whole output, so an added or reordered message fails here. The counts 3 and 2 are
  // the accents and phrases given to Pac.
  EXPECT_EQ(r.out, "found 300 data points\nFound filter order 501 \ninput pac: acc 3 phr 2\n" +
                       last_line + "\n");
}

// A number as fifth argument replaces the Fb of the PAC file. The file says 100 Hz and the
// argument 110, the pitch of the contour, so the flat model lies on the data and the error is 0
// instead of 0.0957.
TEST(Conturon, EntryFourInFixedModeUsesTheGivenFb) {
  Folder folder;
  WriteText(folder.Path("take.f0_ascii"), Contour(300, 20, 279, 110.0f));
  WriteText(folder.Path("take.PAC"), Pac("take", 100.0f, 1, 1));
  const ProgramResult r = folder.Run({"take.f0_ascii", "4", "4", "0.0001", "110", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  double e = 1, factor = 0;
  ASSERT_TRUE(TotalDelta(r.out, e, factor)) << r.out;
  EXPECT_NEAR(e, 0.0, 1e-6);
  const std::vector<std::string> table = Lines(ReadText(folder.Path("take.4.txt")));
  ASSERT_EQ(table.size(), 300u);
  EXPECT_NE(table[100].find(" 4.700480"), std::string::npos) << table[100];
}

// The match is on the lower-case letters auto anywhere in the argument; the third value qualifies
// through its ending. Each spelling must give the error that belongs to the file's 100 Hz.
TEST(Conturon, AutoAnywhereInTheFifthArgumentSelectsAutoMode) {
  for (const char* fb : {"auto", "xautomatic", "AUTO-not-auto"}) {
    SCOPED_TRACE(fb);
    Folder folder;
    WriteText(folder.Path("take.f0_ascii"), Contour(300, 20, 279, 110.0f));
    WriteText(folder.Path("take.PAC"), Pac("take", 100.0f, 1, 1));
    const ProgramResult r = folder.Run({"take.f0_ascii", "4", "4", "0.0001", fb, "2"});
    double e = 0, factor = 0;
    ASSERT_TRUE(TotalDelta(r.out, e, factor)) << r.out;
    EXPECT_NEAR(e, std::log(1.1) * 260 / 259, 1e-5) << "the file's Fb stands";
  }
}

// Pins the log from its first line, including the order in which files are opened. The stem of
// a.b.wav is a.b, so only the last extension is cut off.
TEST(Conturon, LogNamesTheFilesInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"six arguments",
       {"a.b.wav", "4", "4", "0.0001", "auto", "2"},
       {"Opening a.b.4.txt", "Opening a.b.f0_ascii", "Opening a.b.words"}},
      {"label extension",
       {"a.b.wav", "4", "4", "0.0001", "auto", "2", "lab"},
       {"Opening a.b.4.txt", "Opening a.b.f0_ascii", "Opening a.b.lab", "Opening a.b.words"}},
      {"exit point names the table",
       {"a.b.wav", "4", "9", "0.0001", "auto", "2"},
       {"Opening a.b.9.txt", "Opening a.b.f0_ascii", "Opening a.b.words"}},
      {"eight arguments use no label file",
       {"a.b.wav", "4", "4", "0.0001", "auto", "2", "lab", "x"},
       {"Opening a.b.4.txt", "Opening a.b.f0_ascii", "Opening a.b.words"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    // The table gives frame k the time k/100 s, so the samples logged at 0, 10000 and 20000 ms are
    // frames 0, 1000 and 2000. With 2500 frames there are exactly three; frame 0 is unvoiced and
    // the other two are voiced.
    WriteText(folder.Path("a.b.f0_ascii"), Contour(2500, 20, 2479, 110.0f));
    WriteText(folder.Path("a.b.PAC"), Pac("a.b", 100.0f, 1, 1));
    WriteText(folder.Path("interpolation.txt"), "earlier run\n");
    const ProgramResult r = folder.Run(c.args);
    // No label file is written in any case, so the case with the extension lab also shows that
    // naming an absent one does not stop the run.
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> opened;
    const std::vector<std::string> log = Lines(folder.Log());
    for (const std::string& line : log)
      if (line.rfind("Opening ", 0) == 0) opened.push_back(line);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(log[0], "earlier run") << "the log is appended to";
    const std::size_t first = c.opened.size() == 4 ? 4 : 3;
    ASSERT_GE(log.size(), first + 6);
    EXPECT_EQ(log[first], "         0    0.000   0     0.0000 0.400000");
    EXPECT_EQ(log[first + 1], "     10000  110.000   1 10000.0000 0.900000");
    EXPECT_EQ(log[first + 2], "     20000  110.000   1 10000.0000 0.900000");
    EXPECT_EQ(log[first + 3], "n_f0_start 20");
    EXPECT_EQ(log[first + 4], "n_f0_start 20 n_f0_stop 2479");
    EXPECT_EQ(log[first + 5], "Opening a.b.words");
  }
}

// Each case spoils one input and leaves the other usable, so the message has a single cause. The
// driver has already created the table by then, which is why it is present but empty.
TEST(Conturon, RunsThatCannotStartStopWithAMessage) {
  // The literal is split after its first escape because E is a hexadecimal digit and would be read
  // as part of it. The array holds embedded zero bytes, so the string is built from it with an
  // explicit length; a plain C string would end at the first of them.
  static constexpr char kJunk[] =
      "\x7f"
      "ELF\x02\x01\0\0\xff\n\xfe\x01";
  struct Case {
    const char* name;
    std::string contour;
    std::string pac;  // empty: no PAC file
    std::string entry;
    std::string err;
  };
  const std::string good = Contour(300, 20, 279, 110.0f);
  const Case cases[] = {
      {"entry 4 without PAC file", good, "", "4",
       "*** error : entry point 4 needs the commands of take.PAC.\n"},
      {"entry 2 without PAC file", good, "", "2",
       "*** error : entry point 2 needs the commands of take.PAC.\n"},
      {"entry 3 with a broken PAC file", good, "take\n\n\n\n\n\n300\n1\n", "3",
       "*** error : PAC-file take.PAC line 9: expected the number of accent commands.\n"
       "*** error : entry point 3 needs the commands of take.PAC.\n"},
      {"no voiced stretch", Contour(300, 20, 21, 110.0f), Pac("take", 100, 1, 1), "4",
       "*** error : take.f0_ascii has no stretch of three voiced frames.\n"},
      {"empty contour", "", Pac("take", 100, 1, 1), "4",
       "*** error : take.f0_ascii has no stretch of three voiced frames.\n"},
      {"binary junk", std::string(kJunk, sizeof kJunk - 1), Pac("take", 100, 1, 1), "4",
       "*** error : take.f0_ascii has no stretch of three voiced frames.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    WriteText(folder.Path("take.f0_ascii"), c.contour);
    if (!c.pac.empty()) WriteText(folder.Path("take.PAC"), c.pac);
    const ProgramResult r = folder.Run({"take.f0_ascii", c.entry, "4", "0.0001", "auto", "2"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadText(folder.Path("take.4.txt")), "") << "the table is left empty";
  }
}

// 300 frames voiced from 20 to 279 following one phrase and one accent command on 100 Hz.
std::string ModelContour() {
  std::string text;
  char line[128];
  for (int k = 0; k < 300; ++k) {
    const bool voiced = k >= 20 && k <= 279;
    // The phrase command starts at frame -30, and 0.02 per frame is 2 per second; 0.0004 is its
    // square. The component peaks 1/0.02 = 50 frames after the onset, at frame 20, with 0.012 * 50
    // / e = 0.2207, or about 124.7 Hz on the 100 Hz base.
    const double d = k + 30.0;
    const double phrase = 0.3 * 100 * d * 0.0004 * std::exp(-d * 0.02);
    const double x = k - 80.0;
    // The accent starts at frame 80 and has no end within the contour. Its response is capped at
    // 0.9, first reached at frame 100, so from there on it adds a constant 0.2 * 0.9 = 0.18.
    const double accent = x > 0 ? 0.2 * std::min(0.9, 1 - std::exp(-x * 0.2) * (x * 0.2 + 1)) : 0;
    std::snprintf(line, sizeof line, "%f %f %f %f\n",
                  voiced ? 100.0 * std::exp(phrase + accent) : 0.0, voiced ? 1.0 : 0.0,
                  voiced ? 10000.0 : 0.0, voiced ? 0.9 : 0.4);
    text += line;
  }
  return text;
}

// The table is named after the exit argument even if the run goes past it. Entry 3 with exit 2
// asks for a stop before the stage it starts with, so the run continues to the end but still
// writes take.2.txt.
TEST(Conturon, EntryPointsStartFromThePacFileAndExitPointsStopEarly) {
  struct Case {
    const char* name;
    std::string entry, exit;
    const char* table;
  };
  const Case cases[] = {
      {"entry 2 to exit 3", "2", "3", "take.3.txt"},
      {"entry 2 runs to the end", "2", "4", "take.4.txt"},
      {"entry 3 makes exit 2 ineffective", "3", "2", "take.2.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    WriteText(folder.Path("take.f0_ascii"), ModelContour());
    // The starting commands are close to those of ModelContour but off in onset, amplitude and Fb
    // (95 Hz against 100), so the stages have something to improve and the rewritten file differs.
    const std::string pac =
        "take\n\n\n\n\n\n300\n1\n1\n95.0\n0.01\n0.0\n0\n\n\n\n\n\n\n\n"
        "-0.2500  2.9900  0.2500  2.0000\n"
        " 0.7500  3.0000  0.1500 20.0000\n";
    WriteText(folder.Path("take.PAC"), pac);
    const ProgramResult r = folder.Run({"take.f0_ascii", c.entry, c.exit, "0.0001", "auto", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(ReadText(folder.Path(c.table))).size(), 300u);
    EXPECT_NE(ReadText(folder.Path("take.PAC")), pac) << "the stages rewrote the commands";
    double e = 0, factor = 0;
    EXPECT_TRUE(TotalDelta(r.out, e, factor)) << r.out;
    EXPECT_EQ(Lines(r.out).back(), Lines(folder.Log()).back());
  }
}

TEST(WaitForKey, ReadsNothingWhenInputIsNoTerminal) {
  char text[] = "x";
  // A memory stream is no terminal, so WaitForKey must return at once. The character still being
  // there afterwards proves that it consumed nothing.
  std::FILE* in = fmemopen(text, 1, "r");
  ASSERT_NE(in, nullptr);
  RunIo io;
  io.in = in;
  WaitForKey(io);
  EXPECT_EQ(std::fgetc(in), 'x');
  std::fclose(in);
}

TEST(Conturon, RunsInProcessWithTheSameOutput) {
  Folder folder;
  WriteText(folder.Path("take.f0_ascii"), Contour(300, 20, 279, 110.0f));
  WriteText(folder.Path("take.PAC"), Pac("take", 100.0f, 2, 3));
  const ProgramResult program = folder.Run({"take.wav", "4", "4", "0.0001", "auto", "2"});

  // In process, the program beside which the filter lies is the test: the filter must be
  // in the working directory.
  std::filesystem::copy_file(std::string(PROJECT_SOURCE_DIR) + "/extract/accent1Hz.fir",
                             folder.Path("accent1Hz.fir"));
  // The working directory belongs to the whole process, so it is saved here and put back straight
  // after the run, before the checks and before later tests.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder.dir.path());
  std::vector<std::string> args = {"Conturon", "take.wav", "4", "4", "0.0001", "auto", "2"};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must not be resized or changed until the run
  // is over. Here the program name is passed too, unlike in Folder::Run.
  for (std::string& a : args) argv.push_back(a.data());
  CapturedIo cap;
  const int status = RunConturon(static_cast<int>(argv.size()), argv.data(), cap.io());
  std::filesystem::current_path(here);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(cap.out.Text(), program.out);
  EXPECT_EQ(cap.err.Text(), program.err);
  EXPECT_EQ(cap.log.Text(), "") << "the run writes its own log";
}

}  // namespace
}  // namespace extract
