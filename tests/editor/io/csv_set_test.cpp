/*
 * Checks the readers that turn phrase, tone and parameter CSV files into a model, and the loader
 * that runs all three for one recording. Each reader gets a file written to a temporary folder, a
 * model to fill and a stream for its echo, and the tests look at all of these. Much of the
 * attention goes to loose input: mixed separators, groups running over lines, values cut short,
 * too many commands and numbers that cannot be used. The last test covers the file names derived
 * from a recording.
 */
#include "io/csv_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "io/companion_names.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::TempDir;

TEST(ReadPhraseCsv, ThePartsExampleAndUnsortedLines) {
  TempDir dir;
  // Both texts hold the same two commands. The second has them in reverse order, with blank lines
  // and a CRLF ending, yet the model must list them by T0 in either case.
  for (const char* text :
       {"0.25, 0.3, 2.0\n1.8 0.2 2.5\n", "1.8 0.2 2.5\n\n  \n0.25,0.3,2.0\r\n"}) {
    SCOPED_TRACE(text);
    ModelParams m;
    m.phrases.InsertAt(7.0);  // replaced by the file
    std::ostringstream echo;
    const CsvReadResult r = ReadPhraseCsv(dir.Write("a_phrase.csv", text), m, echo);
    ASSERT_EQ(r.status, 1);
    ASSERT_EQ(m.phrases.Count(), 2);
    const PhraseCmd& a = m.phrases.ItemAt(1);
    const PhraseCmd& b = m.phrases.ItemAt(2);
    EXPECT_EQ(a.T0, 0.25);
    EXPECT_EQ(a.Ap, 0.3);
    EXPECT_EQ(a.alpha, 2.0);
    // The file has three values per phrase and none for T0e, which stays at 0.
    EXPECT_EQ(a.T0e, 0.0);
    EXPECT_EQ(b.T0, 1.8);
    EXPECT_EQ(b.Ap, 0.2);
    EXPECT_EQ(b.alpha, 2.5);
    // The default follows the order in the file, not the sorted order: the first text ends with
    // alpha 2.5, the second with 2.0. The first character tells the two texts apart.
    EXPECT_EQ(m.phrases.defaultAlpha, text[0] == '0' ? 2.5 : 2.0);  // the last alpha read
  }
}

TEST(ReadPhraseCsv, EchoTexts) {
  TempDir dir;
  ModelParams m;
  std::ostringstream echo;
  ReadPhraseCsv(dir.Write("a_phrase.csv", "0.25, 0.3, 2.0\n"), m, echo);
  EXPECT_EQ(echo.str(),
            "================\n Phrase command \n================\nPhrase 1:\n"
            "\tT0    = 0.250000\n\tAp    = 0.300000\n\talpha = 2.000000\n");
}

// Values are counted, not lines: 8 on the first line and 6 on the second make 14, exactly two
// commands of 7.
TEST(ReadToneCsv, GroupsOfSevenRunOverLines) {
  TempDir dir;
  ModelParams m;
  std::ostringstream echo;
  // Eight values on the first line: the eighth starts the next command as its T1.
  const CsvReadResult r = ReadToneCsv(
      dir.Write("a_tone.csv", "0.3,0.6,0.25,0.9,1.1,0.2,18,1.5\n1.7 0.4 0 0 0 22\n"), m, echo);
  ASSERT_EQ(r.status, 1);
  ASSERT_EQ(m.tones.Count(), 2);
  const ToneCmd& a = m.tones.ItemAt(1);
  EXPECT_EQ(a.T1, 0.3);
  EXPECT_EQ(a.T2, 0.6);
  EXPECT_EQ(a.At12, 0.25);
  EXPECT_EQ(a.T3, 0.9);
  EXPECT_EQ(a.T4, 1.1);
  EXPECT_EQ(a.At34, 0.2);
  EXPECT_EQ(a.beta, 18.0);
  const ToneCmd& b = m.tones.ItemAt(2);
  EXPECT_EQ(b.T1, 1.5);
  EXPECT_EQ(b.T2, 1.7);
  EXPECT_EQ(b.At12, 0.4);
  EXPECT_EQ(b.beta, 22.0);
  EXPECT_EQ(m.tones.defaultBeta, 22.0);
  EXPECT_EQ(echo.str().rfind("==============\n Tone command \n==============\nTone 1:\n"
                             "\tT1    = 0.300000\n",
                             0),
            0u)
      << echo.str();
  // The heading is followed directly by T2, because the second command's T1, 1.5, was already read
  // with the line before.
  EXPECT_NE(echo.str().find("Tone 2:\n\tT2    = 1.700000\n"), std::string::npos) << echo.str();
}

TEST(ReadToneCsv, GroupCutShortKeepsInsertDefaults) {
  TempDir dir;
  ModelParams m;
  std::ostringstream echo;
  // Only T1 and T2 are given; the missing At12 and beta keep the 0.3 and 20 that a newly inserted
  // tone has.
  ReadToneCsv(dir.Write("t.csv", "0.5 0.9\n"), m, echo);
  ASSERT_EQ(m.tones.Count(), 1);
  EXPECT_EQ(m.tones.ItemAt(1).T2, 0.9);
  EXPECT_EQ(m.tones.ItemAt(1).At12, 0.3);
  EXPECT_EQ(m.tones.ItemAt(1).beta, 20.0);
}

TEST(CsvReaders, ReportCommandsThatDoNotFit) {
  TempDir dir;
  std::string phrases, tones;
  // 103 commands against a limit of 100 leave 3 out. The times rise by 0.1, so no two commands
  // share a position.
  for (int k = 0; k < 103; ++k) {
    phrases += std::to_string(k * 0.1) + ", 0.3, 2.0\n";
    tones += std::to_string(k * 0.1) + " 0.1 0.2 0 0 0 20\n";
  }
  ModelParams m;
  std::ostringstream echo;
  const std::string pp = dir.Write("p.csv", phrases);
  const CsvReadResult rp = ReadPhraseCsv(pp, m, echo);
  EXPECT_EQ(m.phrases.Count(), 100);
  EXPECT_EQ(rp.leftOut, 3);
  EXPECT_EQ(rp.message,
            pp + " holds more phrase commands than the editor keeps (100): 3 were left out.");
  // The model already holds 100 phrases here, which must not use up any room for the tones.
  const CsvReadResult rt = ReadToneCsv(dir.Write("t.csv", tones), m, echo);
  EXPECT_EQ(m.tones.Count(), 100);
  EXPECT_EQ(rt.leftOut, 3);
  // The refused groups do not change the kept commands.
  EXPECT_EQ(m.tones.ItemAt(100).T2, 0.1);
}

struct ParamCase {
  const char* name;
  std::string text;
  double fb, gamma;
  bool message;
};

TEST(ReadParamCsv, Cases) {
  // The starting values 111 and 0.5 differ from the defaults 130 and 0.9, which shows where each
  // result came from. A file without values gives the defaults, and a refused Fb keeps 111. Each
  // value is judged by itself: "abc 0.8" leaves Fb alone but still sets gamma to 0.8. Values after
  // the second on a line are ignored.
  const ParamCase cases[] = {
      {"Fb and gamma", "120, 0.8\n", 120.0, 0.8, false},
      {"Fb alone keeps gamma", "120\n", 120.0, 0.5, false},
      {"later line wins", "120 0.8\n140 0.7 99 99\n", 140.0, 0.7, false},
      {"empty file", "", 130.0, 0.9, false},
      {"blank lines", "\n  \n\t\n", 130.0, 0.9, false},
      {"not a number", "abc 0.8\n", 111.0, 0.8, true},
      {"negative Fb", "-5\n", 111.0, 0.5, true},
      {"infinite", "1e999 0.8\n", 111.0, 0.8, true},
  };
  TempDir dir;
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelParams m;
    m.Fb = 111.0;
    m.gamma = 0.5;
    std::ostringstream echo;
    const FileResult r = ReadParamCsv(dir.Write("a_param.csv", c.text), m, echo);
    // A refused value is reported through the message only; the status stays 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(m.Fb, c.fb);
    EXPECT_EQ(m.gamma, c.gamma);
    EXPECT_EQ(!r.message.empty(), c.message) << r.message;
  }
}

TEST(CsvReaders, BadInputNeverCrashes) {
  // The null characters need an explicit length or the string would be empty. The 5000 nines
  // exceed the range of a double, and 1e-999 lies below it.
  const std::string inputs[] = {std::string("\0\0\0", 3),
                                "\xff\xfe,,,\n",
                                ",,,,\n",
                                std::string(100000, ','),
                                std::string(5000, '9') + "\n",
                                "nan inf -inf 1e-999\n",
                                "1,2,3,4,5,6,7,8,9,10,11\n"};
  TempDir dir;
  for (const std::string& text : inputs) {
    ModelParams m;
    std::ostringstream echo;
    const std::string path = dir.Write("x.csv", text);
    EXPECT_EQ(ReadToneCsv(path, m, echo).status, 1);
    EXPECT_EQ(ReadPhraseCsv(path, m, echo).status, 1);
    ReadParamCsv(path, m, echo);
    // Positions start at 1. Infinite or NaN input must not reach the model as a time, and the base
    // frequency must stay positive whatever the parameter file holds.
    for (int i = 1; i <= m.tones.Count(); ++i) EXPECT_TRUE(std::isfinite(m.tones.ItemAt(i).T1));
    EXPECT_GT(m.Fb, 0.0);
  }
}

TEST(LoadCsvSet, CreatesMissingFilesAndReadsInOrder) {
  TempDir dir;
  const std::string wav = dir.File("s1.wav");
  // Only the phrase file exists beforehand; the tone and parameter files have to be created,
  // empty.
  dir.Write("s1_phrase.csv", "0.25, 0.3, 2.0\n");
  ModelParams m;
  m.tones.InsertAt(1.0);
  std::ostringstream echo;
  const CsvSetResult r = LoadCsvSet(wav, m, echo);
  EXPECT_EQ(r.tonePath, dir.File("s1_tone.csv"));
  EXPECT_EQ(r.paramPath, dir.File("s1_param.csv"));
  EXPECT_EQ(r.message, "");
  EXPECT_TRUE(std::filesystem::exists(r.tonePath));
  EXPECT_EQ(std::filesystem::file_size(r.paramPath), 0u);
  // The tone inserted before loading is gone because the newly created tone file holds none. For
  // the same reason the empty parameter file gives the defaults 130 and 0.9.
  EXPECT_EQ(m.tones.Count(), 0);
  EXPECT_EQ(m.phrases.Count(), 1);
  EXPECT_EQ(m.Fb, 130.0);
  EXPECT_EQ(m.gamma, 0.9);
  // A read-only folder: the set cannot be created, the model stays, the user is told.
  ModelParams n;
  // The folders "no/such" do not exist, so creating a file there fails. 99 is not the default, so
  // its survival shows that the model was left alone.
  n.Fb = 99.0;
  const CsvSetResult missing = LoadCsvSet(dir.File("no/such/s2.wav"), n, echo);
  EXPECT_NE(missing.message.find("Cannot create"), std::string::npos);
  EXPECT_EQ(n.Fb, 99.0);
}

TEST(CompanionNames, ReplaceTheRealExtension) {
  struct Case {
    std::string wav, base, title, dir;
  };
  // Only the last dot of the file name starts an extension. A dot in a folder name or at the start
  // of the name does not count, so "/take.2/s1" and "/rec/.hidden" stay whole, while "s1.a.wav"
  // loses just ".wav". A name without a folder gives an empty directory, and one in the root gives
  // "/".
  const Case cases[] = {
      {"/rec/s1.wav", "/rec/s1", "s1", "/rec"},
      {"/rec/s1.flac", "/rec/s1", "s1", "/rec"},
      {"/take.2/s1", "/take.2/s1", "s1", "/take.2"},
      {"/rec/.hidden", "/rec/.hidden", ".hidden", "/rec"},
      {"s1.a.wav", "s1.a", "s1.a", ""},
      {"/s1.wav", "/s1", "s1", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wav);
    EXPECT_EQ(RecordingBase(c.wav), c.base);
    EXPECT_EQ(RecordingTitle(c.wav), c.title);
    EXPECT_EQ(RecordingDir(c.wav), c.dir);
  }
  // Companions replace the extension or add a suffix to the base: s1.lab, but s1_tone.csv.
  const CompanionPaths p = CompanionsOf("/rec/s1.wav");
  EXPECT_EQ(p.f0Ascii, "/rec/s1.f0_ascii");
  EXPECT_EQ(p.label, "/rec/s1.lab");
  EXPECT_EQ(p.pitchTier, "/rec/s1.PitchTier");
  EXPECT_EQ(p.toneCsv, "/rec/s1_tone.csv");
}

}  // namespace
}  // namespace editor
