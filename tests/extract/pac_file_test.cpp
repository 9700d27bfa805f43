#include "extract/pac_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/commands.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::CapturedIo;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;
using testing::fields::Accent;
using testing::fields::Phrase;

// Counts newline characters, so a last line without one would not be counted.
int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(WritePac, WritesTheLayoutLineByLine) {
  TempDir dir;
  CapturedIo cap;
  const std::string name = dir.File("take");
  const int n = WritePac(std::vector{Phrase(-25.0f, 299.0f, 0.3f, 0.02f)},
                         std::vector{Accent(50.0f, 82.5f, -0.25f, 0.2f)}, std::log(120.0f), name,
                         300, 1, cap.io());
  // The return value counts both kinds of command: one phrase and one accent.
  EXPECT_EQ(n, 2);
  // Fb passes through single precision: exp(ln 120) is 120.000008 as a float.
  EXPECT_EQ(ReadText(name + ".PAC"), name +
                                         "\n\n\n\n\n\n"
                                         "300\n1\n1\n120.000008\n0.01\n0.0\n0\n\n\n\n\n\n\n\n"
                                         "-0.2500  2.9900  0.3000  2.0000\n"
                                         " 0.5000  0.8250 -0.2500 20.0000\n");
  EXPECT_EQ(cap.err.Text(), "");
  // Only the PAC file is left in the folder: the temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(PacFile, ReadsBackWhatWasWrittenToFourDecimals) {
  TempDir dir;
  CapturedIo cap;
  // A base name in a folder whose name has blanks.
  std::filesystem::create_directory(dir.path() / "three word folder");
  // The .PAC suffix is appended to the whole name, so the file is take.wav.PAC.
  const std::string name = dir.File("three word folder/take.wav");
  // The values are chosen for the rounding to four decimals: 0.31234 comes back as 0.3123, and
  // -0.12346 below as -0.1235. T0 210.33 is stored as 2.1033, so hundredths of a frame still
  // survive.
  const std::vector<PhraseCommand> phrases = {Phrase(-25.0f, 299.0f, 0.31234f, 0.02f),
                                              Phrase(120.0f, 299.0f, 0.2f, 0.025f),
                                              Phrase(210.33f, 299.0f, 0.0f, 0.02f)};
  const std::vector<AccentCommand> accents = {
      Accent(10.0f, 30.0f, 0.4f, 0.2f), Accent(40.0f, 60.0f, -0.12346f, 0.2f),
      Accent(70.0f, 90.0f, 0.0f, 0.2f), Accent(100.0f, 140.0f, 0.3f, 0.15f),
      Accent(150.0f, 160.5f, 0.1f, 0.2f)};
  ASSERT_EQ(WritePac(phrases, accents, std::log(95.5f), name, 300, 4, cap.io()), 8);
  // 20 header lines, 3 phrases and 5 accents.
  EXPECT_EQ(CountLines(ReadText(name + ".PAC")), 28);

  std::vector<PhraseCommand> p_read;
  std::vector<AccentCommand> a_read;
  float ln_fb = 0.0f;
  bool file_read = false;
  EXPECT_EQ(ReadPac(p_read, a_read, ln_fb, name, cap.io(), &file_read), 8);
  EXPECT_TRUE(file_read);
  EXPECT_EQ(cap.out.Text(), "input pac: acc 5 phr 3\n");
  EXPECT_NEAR(ln_fb, std::log(95.5), 1e-6);
  ASSERT_EQ(p_read.size(), 3u);
  ASSERT_EQ(a_read.size(), 5u);
  EXPECT_FLOAT_EQ(p_read[0].T0, -25.0f);
  EXPECT_FLOAT_EQ(p_read[0].Ap, 0.3123f);
  EXPECT_FLOAT_EQ(p_read[1].alpha, 0.025f);
  EXPECT_FLOAT_EQ(p_read[2].T0, 210.33f);
  EXPECT_FLOAT_EQ(p_read[2].T0e, 299.0f);
  // The layout has no column for pauseEnd, so a command read from a file comes back with 0.
  EXPECT_EQ(p_read[2].pauseEnd, 0.0f);
  EXPECT_FLOAT_EQ(a_read[1].Aa, -0.1235f);
  EXPECT_FLOAT_EQ(a_read[3].beta, 0.15f);
  EXPECT_FLOAT_EQ(a_read[4].T2, 160.5f);
  // The polarity is not stored either; it follows from the sign of Aa, and the accent with
  // amplitude 0 counts as positive.
  const int expected_pol[] = {1, -1, 1, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a_read[i].pol, expected_pol[i]) << "accent " << i;
}

// With nothing to write the call returns 0 before it replaces anything, so the result of an
// earlier run stays on disk.
TEST(WritePac, NoCommandsLeaveTheFileUntouched) {
  TempDir dir;
  CapturedIo cap;
  const std::string name = dir.File("take");
  WriteText(name + ".PAC", "earlier\n");
  EXPECT_EQ(WritePac({}, {}, 4.6f, name, 300, 1, cap.io()), 0);
  EXPECT_EQ(cap.err.Text(), "*** warning : number of command is zero.\n");
  EXPECT_EQ(ReadText(name + ".PAC"), "earlier\n");
}

// A failed open also returns 0, the same value as for empty lists; the two differ only in the
// message.
TEST(WritePac, UnwritableFolderGivesTheOpenError) {
  CapturedIo cap;
  EXPECT_EQ(WritePac(std::vector{Phrase(0, 10, 0.1f, 0.02f)}, {}, 4.6f, "/nonexistent-folder/take",
                     300, 1, cap.io()),
            0);
  EXPECT_EQ(cap.err.Text(), "*** error : PAC-file open error.\n");
}

// A file that can't be opened must leave the caller's lists and ln_fb as they were, so a caller
// can carry on with its own commands.
TEST(ReadPac, MissingFileKeepsTheLists) {
  CapturedIo cap;
  std::vector<PhraseCommand> phrases = {Phrase(1, 2, 0.3f, 0.02f)};
  std::vector<AccentCommand> accents;
  float ln_fb = 4.5f;
  // Starts as true so that the check below proves that ReadPac itself cleared it.
  bool file_read = true;
  EXPECT_EQ(ReadPac(phrases, accents, ln_fb, "/nonexistent-folder/take", cap.io(), &file_read), 0);
  EXPECT_FALSE(file_read);
  // This message goes to the out stream, whereas the messages about malformed content further down
  // are expected on err.
  EXPECT_EQ(cap.out.Text(), "*** error : PAC-file open error.\n");
  EXPECT_EQ(phrases.size(), 1u);
  EXPECT_EQ(ln_fb, 4.5f);
}

// Both counts are 0 and the file is still valid: Fb is taken over, the old phrase is dropped, and
// file_read is true although the return value is 0.
TEST(ReadPac, FileWithoutCommandsSetsFbAndWarns) {
  TempDir dir;
  CapturedIo cap;
  const std::string name = dir.File("empty");
  WriteText(name + ".PAC", "empty\n\n\n\n\n\n300\n0\n0\n150.0\n0.01\n0.0\n0\n\n\n\n\n\n\n\n");
  std::vector<PhraseCommand> phrases = {Phrase(1, 2, 0.3f, 0.02f)};
  std::vector<AccentCommand> accents;
  float ln_fb = 0.0f;
  bool file_read = false;
  EXPECT_EQ(ReadPac(phrases, accents, ln_fb, name, cap.io(), &file_read), 0);
  EXPECT_TRUE(file_read);
  EXPECT_TRUE(phrases.empty());
  EXPECT_NEAR(ln_fb, std::log(150.0), 1e-6);
  EXPECT_EQ(cap.err.Text(), "*** warning : number of commands is zero.\n");
}

// Each line, empty ones included, ends in a carriage return and newline. The return character must
// not spoil a number or make an empty line count as text. The accent's 0.8000 comes back as frame
// 80.
TEST(ReadPac, WindowsLineEndsAreRead) {
  TempDir dir;
  CapturedIo cap;
  const std::string name = dir.File("crlf");
  WriteText(name + ".PAC",
            "crlf\r\n\r\n\r\n\r\n\r\n\r\n300\r\n1\r\n1\r\n110.0\r\n0.01\r\n0.0\r\n0\r\n"
            "\r\n\r\n\r\n\r\n\r\n\r\n\r\n 0.1000  2.9900  0.3000  2.0000\r\n"
            " 0.5000  0.8000  0.2000 20.0000\r\n");
  std::vector<PhraseCommand> phrases;
  std::vector<AccentCommand> accents;
  float ln_fb = 0.0f;
  EXPECT_EQ(ReadPac(phrases, accents, ln_fb, name, cap.io()), 2);
  ASSERT_EQ(accents.size(), 1u);
  EXPECT_FLOAT_EQ(accents[0].T2, 80.0f);
}

std::string Header(const std::string& counts, const std::string& fb = "120.0") {
  return "name\n\n\n\n\n\n300\n" + counts + "\n" + fb + "\n0.01\n0.0\n0\n\n\n\n\n\n\n\n";
}

TEST(ReadPac, BadFilesGiveAMessageAndChangeNothing) {
  // The literal is split after \x7f because a hex escape takes in all hex digits that follow, and
  // the E of ELF is one.
  static constexpr char kJunk[] =
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\xff\xfe";
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after "*** error : PAC-file <path> "
  };
  const std::string line = " 0.1000  2.9900  0.3000  2.0000\n";
  const Case cases[] = {
      {"empty file", "", "line 1: expected the name line."},
      {"binary junk", std::string(kJunk, sizeof kJunk - 1) + "\n\x01\x02",
       "line 2: expected the number of frames."},
      {"header cut short", "name\n\n\n\n\n\n300\n1\n",
       "line 9: expected the number of accent commands."},
      {"negative count", Header("-1\n1") + line, "line 8: expected the number of phrase commands."},
      {"count beyond int", Header("99999999999\n0") + line,
       "line 8: expected the number of phrase commands."},
      {"counts that lie", Header("1000000000\n1000000000") + line + line,
       "line 23: the file ends before the last command."},
      {"nan Fb", Header("1\n0", "nan") + line, "line 10: expected Fb in Hz, above 0."},
      {"zero Fb", Header("1\n0", "0") + line, "line 10: expected Fb in Hz, above 0."},
      {"Fb with a unit", Header("1\n0", "120Hz") + line, "line 10: expected Fb in Hz, above 0."},
      {"empty lines removed", "name\n300\n1\n0\n120.0\n0.01\n0.0\n0\n" + line,
       "line 10: the file ends before the first command."},
      {"nan in a command", Header("1\n0") + " 0.1000  nan  0.3000  2.0000\n",
       "line 21: expected four numbers."},
      {"three numbers", Header("1\n1") + line + " 0.5 0.8 0.2\n" + line,
       "line 22: expected four numbers."},
      {"time beyond a float in frames", Header("1\n0") + "3e38 0 0.3 2\n",
       "line 21: a time out of range."},
      {"five numbers", Header("0\n1") + " 0.5 0.8 0.2 20 7\n", "line 21: expected four numbers."},
      {"huge line", Header("1\n0") + std::string(1 << 20, '7') + "\n",
       "line 21: expected four numbers."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CapturedIo cap;
    const std::string name = dir.File("bad");
    WriteText(name + ".PAC", c.text);
    std::vector<PhraseCommand> phrases = {Phrase(1, 2, 0.3f, 0.02f)};
    std::vector<AccentCommand> accents = {Accent(5, 9, 0.3f, 0.2f)};
    float ln_fb = 4.5f;
    bool file_read = true;
    EXPECT_EQ(ReadPac(phrases, accents, ln_fb, name, cap.io(), &file_read), 0);
    EXPECT_FALSE(file_read);
    EXPECT_EQ(cap.err.Text(), "*** error : PAC-file " + name + ".PAC " + c.message + "\n");
    EXPECT_EQ(phrases.size(), 1u);
    EXPECT_EQ(accents.size(), 1u);
    EXPECT_EQ(ln_fb, 4.5f);
  }
}

}  // namespace
}  // namespace extract
