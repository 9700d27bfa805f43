/*
 * Checks saving a ModelParams as PAC text, loading it back, and building the path names used
 * around both. The write tests compare whole file contents or load the result with ReadPacFile;
 * the read tests feed it a data file or small texts, many of them built by PacText. A read with
 * status 1 can still carry a message, when commands were left out or the file ended early. A read
 * with status 0 must leave the caller's model as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/pac_file.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ReadAll;
using testing::TempDir;

// Fb, the step and the two fields after it keep their defaults, so the expected text in the layout
// test also pins those: 150.0000, 0.01, 0.0 and 0.
ModelParams ExampleParams() {
  ModelParams m;
  m.frameCount = 312;
  m.phrases.InsertFull(PhraseCmd{-0.2, 0.0, 0.35, 2.0});
  m.tones.InsertFull(ToneCmd{0.3, 0.6, 0.25, 0.0, 0.0, 0.0, 20.0});
  m.tones.InsertFull(ToneCmd{1.1, 1.5, 0.4, 0.0, 0.0, 0.0, 20.0});
  return m;
}

TEST(WritePacFile, WritesTheLayoutExactly) {
  TempDir dir;
  const std::string path = dir.File("a1.PAC");
  ASSERT_EQ(WritePacFile(path, ExampleParams()).status, 1);
  const std::string expected = dir.File("a1") +
                               "\n\n\n\n\n\n"
                               " 312\n 1\n 2\n150.0000\n  0.01\n  0.0\n  0\n"
                               "\n\n\n\n\n\n\n"
                               " -0.2000  0.0000  0.3500  2.0000\n"
                               "  0.3000  0.6000  0.2500 20.0000\n"
                               "  1.1000  1.5000  0.4000 20.0000\n";
  EXPECT_EQ(ReadAll(path), expected);
}

// Fb and the command values pass through the file with four decimals, so 123.456789 returns as
// 123.4568 and 0.123456 as 0.1235. A tone row has no columns for T3, T4 and At34, which therefore
// return as 0.
TEST(WritePacFile, RoundTripRoundsToFourDecimalsAndDropsSecondParts) {
  TempDir dir;
  ModelParams m;
  m.Fb = 123.456789;
  m.gamma = 0.5;
  m.frameCount = 4711;
  m.pacStep = 0.02;
  m.pacReal = 1.5;
  m.pacCount = 7;
  m.phrases.InsertFull(PhraseCmd{0.123456, 2.5, -0.33333, 2.25});
  m.tones.InsertFull(ToneCmd{0.5, 0.7, -0.25, 0.9, 1.1, 0.2, 18.0});
  const std::string path = dir.File("take 1.PAC");
  ASSERT_EQ(WritePacFile(path, m).status, 1);

  ModelParams back;
  // Set before the read to show that loading fills in the commands but leaves the list's default
  // alpha alone.
  back.phrases.defaultAlpha = 3.0;
  const PacReadResult r = ReadPacFile(path, back);
  ASSERT_EQ(r.status, 1);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(back.name, dir.File("take 1"));
  EXPECT_DOUBLE_EQ(back.Fb, 123.4568);
  // The PAC text has no field for gamma, so the saved 0.5 cannot come back.
  EXPECT_EQ(back.gamma, 0.9);
  EXPECT_EQ(back.frameCount, 4711);
  EXPECT_EQ(back.pacStep, 0.02);
  EXPECT_EQ(back.pacReal, 1.5);
  EXPECT_EQ(back.pacCount, 7);
  ASSERT_EQ(back.phrases.Count(), 1);
  EXPECT_DOUBLE_EQ(back.phrases.ItemAt(1).T0, 0.1235);
  EXPECT_DOUBLE_EQ(back.phrases.ItemAt(1).Ap, -0.3333);
  ASSERT_EQ(back.tones.Count(), 1);
  const ToneCmd& t = back.tones.ItemAt(1);
  EXPECT_EQ(t.At12, -0.25);
  EXPECT_EQ(t.beta, 18.0);
  EXPECT_EQ(t.T3, 0.0);
  EXPECT_EQ(t.T4, 0.0);
  EXPECT_EQ(t.At34, 0.0);
  EXPECT_EQ(back.phrases.defaultAlpha, 3.0);
}

TEST(WritePacFile, FullListsRoundTrip) {
  // 100 commands need three digits, which the counts must keep.
  TempDir dir;
  ModelParams m;
  for (int k = 0; k < 100; ++k) {
    m.phrases.InsertFull(PhraseCmd{k * 0.1, k * 0.1 + 1, 0.1, 2.0});
    m.tones.InsertFull(ToneCmd{k * 0.1, k * 0.1 + 0.05, 0.2, 0, 0, 0, 20.0});
  }
  const std::string path = dir.File("full.PAC");
  ASSERT_EQ(WritePacFile(path, m).status, 1);
  ModelParams back;
  const PacReadResult r = ReadPacFile(path, back);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(back.phrases.Count(), 100);
  EXPECT_EQ(back.tones.Count(), 100);
  // ItemAt counts from 1, so item 100 is the one made with k = 99, which starts at 99 * 0.1 = 9.9.
  EXPECT_DOUBLE_EQ(back.tones.ItemAt(100).T1, 9.9);
}

TEST(WritePacFile, FailureLeavesNothingBehind) {
  TempDir dir;
  // A folder in the way of the rename: the write fails and no temporary file stays.
  std::filesystem::create_directories(dir.path() / "in the way.PAC" / "x");
  const FileResult r = WritePacFile(dir.File("in the way.PAC"), ExampleParams());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.message.find(dir.File("in the way.PAC")), std::string::npos) << r.message;
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  // The one entry is the blocking folder itself; a leftover temporary file would make it two.
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(WritePacFile(dir.File("missing/x.PAC"), ExampleParams()).status, 0);
}

TEST(ReadPacFile, ReadsTheExtractionProgramsFile) {
  ModelParams m;
  const PacReadResult r =
      ReadPacFile(std::string(TEST_DATA_DIR) + "/editor/conturon-3-phrases-5-accents.PAC", m);
  ASSERT_EQ(r.status, 1);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(m.name, "/data/three word folder/s1");
  EXPECT_EQ(m.frameCount, 312);
  // Reading does not round: all six decimals arrive, and the cut to four happens only on writing.
  EXPECT_DOUBLE_EQ(m.Fb, 132.456789);
  ASSERT_EQ(m.phrases.Count(), 3);
  ASSERT_EQ(m.tones.Count(), 5);
  EXPECT_EQ(m.phrases.ItemAt(1).T0, -0.25);
  EXPECT_EQ(m.phrases.ItemAt(1).T0e, 3.1);
  EXPECT_EQ(m.phrases.ItemAt(2).alpha, 1.95);
  EXPECT_EQ(m.phrases.ItemAt(3).Ap, -0.1);
  EXPECT_EQ(m.tones.ItemAt(3).At12, -0.15);  // sign kept, no polarity
  // A command with amplitude 0 still counts as a command and keeps its place in the list.
  EXPECT_EQ(m.tones.ItemAt(4).At12, 0.0);
  EXPECT_EQ(m.tones.ItemAt(5).T2, 2.75);
  EXPECT_EQ(m.tones.ItemAt(2).beta, 18.5);
}

std::string PacText(int phrases, int tones, int phraseLines, int toneLines) {
  std::string text = "name\n\n\n\n\n\n100\n" + std::to_string(phrases) + "\n" +
                     std::to_string(tones) + "\n150.0\n0.01\n0.0\n0\n\n\n\n\n\n\n\n";
  for (int k = 0; k < phraseLines; ++k) text += " 0.5 3.0 0.3 2.0\n";
  for (int k = 0; k < toneLines; ++k) text += " 1.0 1.2 0.2 20.0\n";
  return text;
}

// With room for 100 of each kind, 130 - 100 = 30 phrase commands and 101 - 100 = 1 tone command
// stay out. The status is still 1 because the rest was loaded, so a caller has to look at the
// message too.
TEST(ReadPacFile, ReportsCommandsThatDoNotFit) {
  TempDir dir;
  const std::string path = dir.Write("big.PAC", PacText(130, 101, 130, 101));
  ModelParams m;
  const PacReadResult r = ReadPacFile(path, m);
  ASSERT_EQ(r.status, 1);
  EXPECT_EQ(m.phrases.Count(), 100);
  EXPECT_EQ(m.tones.Count(), 100);  // tone lines were found after all 130 phrase lines
  EXPECT_EQ(r.phrasesLeftOut, 30);
  EXPECT_EQ(r.tonesLeftOut, 1);
  EXPECT_EQ(r.message, path +
                           " holds more commands than the editor keeps (100 of each kind): "
                           "30 phrase commands and 1 tone command were left out.");
}

struct BadPac {
  const char* name;
  std::string text;
  int status;
  std::string message;  // after "<path>"
  int phrases;          // commands read when status is 1
  int tones;
};

// A broken header or an unreadable token gives status 0; a file that merely ends among the
// commands gives status 1 and keeps the complete ones, so a row with two of its four values is
// dropped. A number must fill its whole token: '2x' is refused, not read as 2. The rows without
// blank lines parse as well, so fields are found by skipping blanks and not at fixed lines. The
// binary text needs its length of 10 spelled out because it contains a zero byte.
TEST(ReadPacFile, BadInput) {
  const BadPac cases[] = {
      {"empty", "", 0, ": the file ends before the frame count", 0, 0},
      {"name only", "name", 0, ": the file ends before the frame count", 0, 0},
      {"header cut short", "name\n\n\n\n\n\n100\n2\n", 0,
       ": the file ends before the number of tone commands", 0, 0},
      {"garbage count", "name\n\n\n\n\n\n100\nabc\n1\n", 0,
       ":8: expected the number of phrase commands, found 'abc'", 0, 0},
      {"two-digit trap", "name\n\n\n\n\n\n100\n2x\n1\n", 0,
       ":8: expected the number of phrase commands, found '2x'", 0, 0},
      {"negative count", PacText(-1, 0, 0, 0), 0, ": negative number of commands", 0, 0},
      {"huge count", "n\n1\n99999999999999999999\n", 0,
       ":3: expected the number of phrase commands, found '99999999999999999999'", 0, 0},
      {"Fb zero", "n\n1\n0\n0\n0.0\n0.01\n0.0\n0\n", 0, ": Fb must be above 0 Hz, found 0.0000", 0,
       0},
      {"Fb nan", "n\n1\n0\n0\nnan\n0.01\n0.0\n0\n", 0, ":5: expected Fb, found 'nan'", 0, 0},
      {"binary",
       std::string("\x7f"
                   "ELF\0\x01\x02\n\xff\xfe",
                   10),
       0, ":2: expected the frame count, found '\xff\xfe'", 0, 0},
      {"counts that lie", PacText(2000000000, 5, 3, 0), 1,
       " announces 2000000000 phrase commands but ends after 3.", 3, 0},
      {"tones cut short", PacText(1, 3, 1, 2), 1, " announces 3 tone commands but ends after 2.", 1,
       2},
      {"command cut mid-line", PacText(2, 0, 1, 0) + " 0.7 3.0", 1,
       " announces 2 phrase commands but ends after 1.", 1, 0},
      {"garbage command", PacText(2, 0, 1, 0) + " 0.7 x 1 2\n", 0,
       ":22: expected a number, found 'x'", 0, 0},
  };
  TempDir dir;
  for (const BadPac& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("bad.PAC", c.text);
    ModelParams m;
    // Marks the model so that a failed read shows if it changed anything. The row "garbage
    // command" has a valid header and one good phrase before the bad token, so nothing may be
    // stored in the model until the whole file has parsed.
    m.Fb = 111.0;
    m.gamma = 0.5;
    m.phrases.InsertAt(9.0);
    const PacReadResult r = ReadPacFile(path, m);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.message, path + c.message);
    if (c.status == 0) {
      EXPECT_EQ(m.Fb, 111.0);  // untouched
      EXPECT_EQ(m.gamma, 0.5);
      EXPECT_EQ(m.phrases.Count(), 1);
    } else {
      // The phrase inserted at 9.0 must be gone: three commands read give a count of 3, not 4.
      EXPECT_EQ(m.phrases.Count(), c.phrases);
      EXPECT_EQ(m.tones.Count(), c.tones);
    }
  }
  ModelParams m;
  const PacReadResult missing = ReadPacFile(dir.File("none.PAC"), m);
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.message, "Cannot open " + dir.File("none.PAC") + ": No such file or directory");
}

// substr(5) removes "name" with its line end, since the new first line brings its own CRLF;
// substr(4) leaves the line end in place. Status 1 for the long name shows that the 745 characters
// after the first 255 are skipped and not taken for the frame count.
TEST(ReadPacFile, NameLineIsCutAndBounded) {
  TempDir dir;
  ModelParams m;
  ASSERT_EQ(
      ReadPacFile(dir.Write("a.PAC", "C:\\rec\\a1\r\n" + PacText(0, 0, 0, 0).substr(5)), m).status,
      1);
  EXPECT_EQ(m.name, "C:\\rec\\a1");
  ASSERT_EQ(
      ReadPacFile(dir.Write("b.PAC", std::string(1000, 'n') + PacText(0, 0, 0, 0).substr(4)), m)
          .status,
      1);
  EXPECT_EQ(m.name, std::string(255, 'n'));
}

TEST(ReadPacFile, OnePhraseNoToneGivesTheBoxValues) {
  TempDir dir;
  ModelParams m;
  // Set before the read, because a file without tones must leave it in place for FirstBeta to fall
  // back on.
  m.tones.defaultBeta = 17.0;
  ASSERT_EQ(ReadPacFile(dir.Write("one.PAC", PacText(1, 0, 1, 0)), m).status, 1);
  EXPECT_EQ(FirstAlpha(m), 2.0);  // the command's alpha
  EXPECT_EQ(FirstBeta(m), 17.0);  // the list's default
}

// ProposedPacPath swaps the last extension for .PAC, SavePacPath appends .PAC only where the file
// name does not have it yet, and PacNameLine cuts the file name at .PAC. Only the file name
// counts, so the folder my.PAC.d changes nothing. A name that is just ".PAC" is treated by the two
// path functions as having no extension, and gets a second one.
TEST(PacPaths, NamesForRecordingsAndSaving) {
  struct Case {
    std::string in, proposed, saved, nameLine;
  };
  const Case cases[] = {
      {"/rec/a1.wav", "/rec/a1.PAC", "/rec/a1.wav.PAC", "/rec/a1.wav"},
      {"/rec/x", "/rec/x.PAC", "/rec/x.PAC", "/rec/x"},
      {"/take.2/rec.wav", "/take.2/rec.PAC", "/take.2/rec.wav.PAC", "/take.2/rec.wav"},
      {"/rec/a1.PAC", "/rec/a1.PAC", "/rec/a1.PAC", "/rec/a1"},
      {"/my.PAC.d/rec", "/my.PAC.d/rec.PAC", "/my.PAC.d/rec.PAC", "/my.PAC.d/rec"},
      {"/rec/.PAC", "/rec/.PAC.PAC", "/rec/.PAC.PAC", "/rec/"},
      {"/rec/a.b.PAC.old", "/rec/a.b.PAC.PAC", "/rec/a.b.PAC.old", "/rec/a.b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ProposedPacPath(c.in), c.proposed);
    EXPECT_EQ(SavePacPath(c.in), c.saved);
    EXPECT_EQ(PacNameLine(c.in), c.nameLine);
  }
  // No input gives no proposal, not a bare ".PAC".
  EXPECT_EQ(ProposedPacPath(""), "");
}

}  // namespace
}  // namespace editor
