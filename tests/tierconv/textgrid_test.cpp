/*
 * Checks the conversion of TextGrids at two levels: the built console program, run in a temporary
 * folder, and the library calls, fed from strings or data files. The program tests look at exit
 * status, output and the files left behind; the library tests look at label paths, parsed
 * intervals and written text. Small builders assemble long-format TextGrids from raw text, so
 * malformed counts, times and labels go in the same way as good ones. Tests share only constants
 * and read-only data files, and each makes its own folder or stream, so they can run in any order.
 */
#include "tierconv/textgrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using tierconv::ConvertStatus;

namespace {

const fs::path kData = fs::path(TEST_DATA_DIR) / "tierconv";
const std::string kTierconv = std::string(BUILD_ROOT_DIR) + "/tierconv/tierconv";

using RunResult = test_support::ProgramResult;
using test_support::RunProgram;
using test_support::TempDir;
inline std::string ReadFile(const fs::path& p) { return test_support::ReadAll(p); }
inline void WriteFile(const fs::path& p, const std::string& text) {
  test_support::WriteAll(p, text);
}

// Parses from memory, so a case needs no file on disk; the tier number counts interval tiers from
// 1.
tierconv::TierReadResult ReadText(const std::string& text, int tier = 1) {
  std::istringstream in(text);
  return tierconv::ReadIntervalTier(in, tier);
}

// A minimal long-format interval tier.
std::string Tier(const std::string& size, const std::vector<std::string>& intervals) {
  // The size is text, not a number, so that cases can announce "many", "-3" or a count that
  // differs from the intervals given.
  std::string s = "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n";
  s += "        intervals: size = " + size + " \n";
  for (const std::string& iv : intervals) s += iv;
  return s;
}

// The text goes in as it stands, without added quotes: callers pass "\"a\"" for a proper label and
// leave quotes out, unclosed or doubled to test those forms. The space before each line end
// matters too, because an unclosed label takes it in.
std::string Iv(int k, const char* xmin, const char* xmax, const std::string& text) {
  return "        intervals [" + std::to_string(k) + "]:\n            xmin = " + xmin +
         " \n            xmax = " + xmax + " \n            text = " + text + " \n";
}

// Only end times appear: the intervals 0 to 0.31, 0.31 to 0.74 and 0.74 to 1.2 give three lines,
// and the two empty labels show as "#".
const char kExampleLab[] =
    "separator ;\nfields 1\n#\n"
    "0.310000 26 #\n"
    "0.740000 26 abc_def\n"
    "1.200000 26 #\n";

}  // namespace

// Status 1 is this program's success value. The whole standard output is compared, so a change in
// the echo's wording, order or number of digits fails here.
TEST(TierconvProgram, ConvertsTheFirstTierAndEchoesIt) {
  TempDir dir;
  const fs::path tg = dir.path() / "x.TextGrid";
  fs::copy_file(kData / "two-tiers-point-between.TextGrid", tg);
  const RunResult r = RunProgram({kTierconv, tg.string()}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "in: " + tg.string() + " out: " + (dir.path() / "x.lab").string() +
                       " tier_number: 1\n"
                       "3 intervals\n"
                       "0.000000 0.310000 #\n"
                       "0.310000 0.740000 abc_def\n"
                       "0.740000 1.200000 #\n");
  EXPECT_EQ(ReadFile(dir.path() / "x.lab"), kExampleLab);
}

// "2.7" is cut to 2 and so must give the same file as "2". The numbers 3, 0 and -1 match no
// interval tier, yet the run still counts as a conversion: status 1 and a label file with the
// header only.
TEST(TierconvProgram, SelectsIntervalTiersByNumber) {
  struct Case {
    const char* arg;
    const char* lab;
    const char* intervalsLine;  // nullptr: none expected
  };
  const Case cases[] = {
      {"1", kExampleLab, "3 intervals\n"},
      {"2", "separator ;\nfields 1\n#\n0.400000 26 ___\n0.900000 26 a_b__c\n1.200000 26 #\n",
       "3 intervals\n"},
      {"2.7", "separator ;\nfields 1\n#\n0.400000 26 ___\n0.900000 26 a_b__c\n1.200000 26 #\n",
       "3 intervals\n"},
      {"3", "separator ;\nfields 1\n#\n", nullptr},
      {"0", "separator ;\nfields 1\n#\n", nullptr},
      {"-1", "separator ;\nfields 1\n#\n", nullptr},
  };
  // One folder serves all the cases, so each run after the first must also replace the x.lab of
  // the run before it; the header-only result of "3" has to overwrite the three lines of "2.7".
  TempDir dir;
  const fs::path tg = dir.path() / "x.TextGrid";
  fs::copy_file(kData / "two-tiers-point-between.TextGrid", tg);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const RunResult r = RunProgram({kTierconv, tg.string(), c.arg}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(dir.path() / "x.lab"), c.lab);
    if (c.intervalsLine != nullptr) {
      EXPECT_THAT(r.out, testing::HasSubstr(c.intervalsLine));
    } else {
      // The count line is echoed only when the tier was found, which is what tells an absent tier
      // from a tier with no intervals.
      EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("intervals")));
    }
  }
}

// A tier number that is no number is a usage error: no label file is written.
TEST(TierconvProgram, TierNumberThatIsNoNumberIsAUsageError) {
  TempDir dir;
  const fs::path tg = dir.path() / "x.TextGrid";
  fs::copy_file(kData / "two-tiers-point-between.TextGrid", tg);
  // "2x" starts with a valid number and must still be refused, because the whole argument has to
  // be one. The program checks this before it starts the conversion, hence no label file.
  for (const char* arg : {"abc", "2x", "", "nan"}) {
    SCOPED_TRACE(arg);
    const RunResult r = RunProgram({kTierconv, tg.string(), arg}, dir.path());
    // main returns -1, and the system keeps only the low eight bits of an exit status, so 255
    // arrives here.
    EXPECT_EQ(r.status, 255);
    EXPECT_THAT(r.err, testing::HasSubstr("tierconv: the tier number must be a number"));
    EXPECT_FALSE(fs::exists(dir.path() / "x.lab"));
  }
}

// "--" ends the options: a TextGrid whose name starts with "--".
TEST(TierconvProgram, DoubleDashEndsTheOptions) {
  TempDir dir;
  fs::copy_file(kData / "two-tiers-point-between.TextGrid", dir.path() / "--x.TextGrid");
  // The name is relative and is found because the program runs inside the temporary folder. An
  // absolute path would start with "/" and not test the option parsing at all.
  const RunResult r = RunProgram({kTierconv, "--", "--x.TextGrid", "2"}, dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(fs::exists(dir.path() / "--x.lab"));
}

TEST(TierconvProgram, UsageErrorsAndRefusals) {
  TempDir dir;
  const RunResult none = RunProgram({kTierconv}, dir.path());
  // Wrong argument counts give the same status as a successful conversion, so only the usage line
  // on the error stream tells the two apart.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "Usage: " + kTierconv + " textgrid_file [tier_number]\n");
  EXPECT_EQ(none.out, "");
  const RunResult three = RunProgram({kTierconv, "a.TextGrid", "1", "2"}, dir.path());
  EXPECT_EQ(three.status, 1);
  EXPECT_EQ(three.err, "Usage: " + kTierconv + " textgrid_file [tier_number]\n");

  // No extension: status -1 and no message, nothing written.
  const fs::path noDot = dir.path() / "x";
  // The content is a well-formed tier with no intervals, so the missing extension is the only
  // reason to refuse it.
  WriteFile(noDot, Tier("0", {}));
  const RunResult noExt = RunProgram({kTierconv, noDot.string()}, dir.path());
  // ConvertTextGrid does fill in a message for this status, but main leaves it unprinted and
  // returns -1 in silence.
  EXPECT_EQ(noExt.status, 255);
  EXPECT_EQ(noExt.out, "");
  EXPECT_EQ(noExt.err, "");

  // Missing input: a message, nothing created.
  const RunResult missing =
      RunProgram({kTierconv, (dir.path() / "gone.TextGrid").string()}, dir.path());
  EXPECT_EQ(missing.status, 255);
  EXPECT_THAT(missing.err, testing::HasSubstr("gone.TextGrid: cannot open"));
  EXPECT_FALSE(fs::exists(dir.path() / "gone.lab"));

  // A folder is no TextGrid.
  fs::create_directory(dir.path() / "g.TextGrid");
  const RunResult folder =
      RunProgram({kTierconv, (dir.path() / "g.TextGrid").string()}, dir.path());
  EXPECT_EQ(folder.status, 255);
  EXPECT_THAT(folder.err, testing::HasSubstr("g.TextGrid: is a folder"));
  EXPECT_FALSE(fs::exists(dir.path() / "g.lab"));

  // A label path that names the input itself is refused, and the input stays.
  fs::create_directory(dir.path() / "TextGrids");
  // The folder name "TextGrids" contains "TextGrid", so the label path gets the extension "lab".
  // For x.lab that gives back the very same path.
  const fs::path self = dir.path() / "TextGrids" / "x.lab";
  WriteFile(self, Tier("0", {}));
  const RunResult same = RunProgram({kTierconv, self.string()}, dir.path());
  EXPECT_EQ(same.status, 255);
  EXPECT_THAT(same.err, testing::HasSubstr("would replace the input"));
  EXPECT_EQ(ReadFile(self), Tier("0", {}));

  // The three entries are the file x and the folders g.TextGrid and TextGrids; a temporary label
  // file left behind would raise the count.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.path()), {}).size(), 3u)
      << "no stray temporary files";
}

// Here the two paths differ as strings, so the refusal depends on comparing the files they lead
// to. Writing through the link or over it must not happen in either case.
TEST(TierconvProgram, RefusesALabelFileThatIsTheTextGridUnderAnotherName) {
  const struct {
    const char* name;
    void (*link)(const fs::path& target, const fs::path& at);
  } cases[] = {
      {"hard link", [](const fs::path& t, const fs::path& a) { fs::create_hard_link(t, a); }},
      {"symbolic link", [](const fs::path& t, const fs::path& a) { fs::create_symlink(t, a); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path grid = dir.path() / "x.TextGrid";
    const std::string text = Tier("1", {Iv(1, "0", "1", "\"ka\"")});
    WriteFile(grid, text);
    c.link(grid, dir.path() / "x.lab");
    const RunResult r = RunProgram({kTierconv, grid.string()}, dir.path());
    EXPECT_EQ(r.status, 255);
    // The full message matters: the link also leads to a TextGrid, so the later check for a
    // foreign TextGrid would refuse it as well, but with other words.
    EXPECT_EQ(r.err,
              "tierconv: " + grid.string() + ": the label file would replace the input itself\n");
    EXPECT_EQ(ReadFile(grid), text);
    // Just the TextGrid and its link remain.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.path()), {}).size(), 2u);
  }
}

// The search for "TextGrid" covers the whole path and is case-sensitive: "TextGrids/x.txt" gives
// "lab" because of its folder, while "x.textgrid" does not match and gets "TextGrid". A dot counts
// only in the file name, so "a.b/x" has no extension, but the bare final dot of "x." is enough.
TEST(LabelPathFor, DerivesTheLabelName) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  const Case cases[] = {
      {"dir/x.TextGrid", "dir/x.lab"},
      {"dir/x.txt", "dir/x.TextGrid"},
      {"TextGrids/x.txt", "TextGrids/x.lab"},
      {"x.textgrid", "x.TextGrid"},
      {"a.b/x.TextGrid", "a.b/x.lab"},
      {"x", nullptr},
      {"./x", nullptr},
      {"a.b/x", nullptr},
      {"x.", "x.TextGrid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const auto out = tierconv::LabelPathFor(c.in);
    if (c.out == nullptr) {
      // The streamed value is evaluated only when the expectation fails, that is when out holds a
      // value, so the dereference is valid.
      EXPECT_FALSE(out.has_value()) << *out;
    } else {
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(*out, c.out);
    }
  }
}

TEST(TextGridToLab, WritesTheFirstTierOrReportsFailure) {
  TempDir dir;
  const fs::path tg = dir.path() / "s1.TextGrid";
  fs::copy_file(kData / "two-tiers-point-between.TextGrid", tg);
  // An older label file is in the way, and its content must be gone after the conversion.
  WriteFile(dir.path() / "s1.lab", "old\n");
  EXPECT_EQ(tierconv::TextGridToLab(tg.string()), 1);
  EXPECT_EQ(ReadFile(dir.path() / "s1.lab"), kExampleLab);

  // Paths well beyond 255 characters.
  fs::path deep = dir.path();
  // Four nested folders of 90 letters each make the path longer than 360 characters while each
  // single name stays below the usual limit of 255.
  for (int i = 0; i < 4; ++i) deep /= std::string(90, static_cast<char>('a' + i));
  fs::create_directories(deep);
  fs::copy_file(tg, deep / "s1.TextGrid");
  ASSERT_GT((deep / "s1.TextGrid").string().size(), 360u);
  EXPECT_EQ(tierconv::TextGridToLab((deep / "s1.TextGrid").string()), 1);
  EXPECT_EQ(ReadFile(deep / "s1.lab"), kExampleLab);
  // Removing the topmost folder takes the whole chain with it, which the count of entries at the
  // end of the test relies on.
  fs::remove_all(dir.path() / std::string(90, 'a'));

  EXPECT_EQ(tierconv::TextGridToLab((dir.path() / "none.TextGrid").string()), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "none.lab"));
  EXPECT_EQ(tierconv::TextGridToLab((dir.path() / "nodot").string()), 0);

  // The label file cannot be created (a folder stands in its place): 0, nothing left over.
  fs::copy_file(tg, dir.path() / "d.TextGrid");
  // A folder is not a regular file, so the check for an existing TextGrid lets it pass and the
  // failure comes from the write itself.
  fs::create_directory(dir.path() / "d.lab");
  const tierconv::ConvertResult r =
      tierconv::ConvertTextGrid((dir.path() / "d.TextGrid").string(), 1, nullptr);
  EXPECT_EQ(r.status, ConvertStatus::kCannotWriteOutput);
  EXPECT_THAT(r.message, testing::HasSubstr("d.lab: cannot write"));
  EXPECT_EQ(tierconv::TextGridToLab((dir.path() / "d.TextGrid").string()), 0);
  // Expected are s1.TextGrid, s1.lab, d.TextGrid and the folder d.lab.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.path()), {}).size(), 4u);
}

TEST(ReadIntervalTier, LineEndsAndEncodings) {
  // The line ends must make no difference: the same three intervals are expected from each file.
  const char* files[] = {"two-tiers-point-between.TextGrid", "crlf-endings.TextGrid",
                         "cr-only-endings.TextGrid"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    // Binary mode hands the carriage returns to the reader unchanged on platforms that would
    // otherwise translate line ends.
    std::ifstream in(kData / name, std::ios::binary);
    const auto t = tierconv::ReadIntervalTier(in, 2);
    ASSERT_TRUE(t.found);
    ASSERT_EQ(t.intervals.size(), 3u);
    EXPECT_EQ(t.intervals[0].label, "___");
    EXPECT_EQ(t.intervals[1].label, "a_b__c");
    EXPECT_FLOAT_EQ(t.intervals[1].xmin, 0.4f);
    EXPECT_FLOAT_EQ(t.intervals[2].xmax, 1.2f);
  }
  std::ifstream in(kData / "non-ascii-utf16.TextGrid", std::ios::binary);
  const auto t = tierconv::ReadIntervalTier(in, 1);
  ASSERT_EQ(t.intervals.size(), 2u);
  EXPECT_EQ(t.intervals[0].label, "Grüße");
  EXPECT_EQ(t.intervals[1].label, "日本");
  EXPECT_FLOAT_EQ(t.intervals[1].xmax, 1.0f);

  // UTF-16 little-endian with a surrogate pair, a lone surrogate and an odd last byte.
  const std::u16string text =
      u"intervals: size = 1\nh\nxmin = 0\nxmax = 2.5\ntext = \"a\U0001F600\xD800"
      u"b\"\n";
  // The bytes FF FE are the byte-order mark of little-endian UTF-16; the loop then writes the low
  // byte of each unit first, to match it.
  std::string le = "\xFF\xFE";
  for (char16_t u : text) {
    le += static_cast<char>(u & 0xFF);
    le += static_cast<char>(u >> 8);
  }
  // A single extra byte is half a UTF-16 unit and must not disturb the interval before it.
  le += 'x';
  const auto t16 = ReadText(le);
  ASSERT_EQ(t16.intervals.size(), 1u);
  // The surrogate pair becomes the four UTF-8 bytes of U+1F600, and the lone surrogate becomes EF
  // BF BD, the replacement character U+FFFD. The literal is split because "b" would otherwise be
  // read as another hex digit of the escape.
  EXPECT_EQ(t16.intervals[0].label,
            "a\xF0\x9F\x98\x80\xEF\xBF\xBD"
            "b");
  EXPECT_FLOAT_EQ(t16.intervals[0].xmax, 2.5f);

  // A UTF-8 byte-order mark does not hide a size line on the first line.
  EXPECT_TRUE(ReadText("\xEF\xBB\xBFintervals: size = 0\n").found);
}

// The announced count is only an upper limit: 99 with two intervals present returns two, 0 or -3
// returns none, and a count too large for int is held at 2147483647. A label without quotes
// repeats the one before it, so the third interval gives "b" again, while the first has nothing to
// repeat and stays empty. The unclosed "a b" ends in '_' because of the space that Iv puts before
// the line end.
TEST(ReadIntervalTier, BadInputNeverFailsHard) {
  struct Case {
    const char* name;
    std::string text;
    bool found;
    int announced;
    std::vector<std::string> labels;
  };
  const std::string longLabel(300, 'w');
  const std::string hugeLine(2'000'000, 'g');
  const Case cases[] = {
      {"empty", "", false, 0, {}},
      {"garbage", std::string("\x00\x01\xff\xfe\x80 binary \x00\n\x7f", 15), false, 0, {}},
      {"size line only", "intervals: size = 2", true, 2, {}},
      {"announces 0", Tier("0", {Iv(1, "0", "1", "\"a\"")}), true, 0, {}},
      {"count too high",
       Tier("99", {Iv(1, "0", "1", "\"a\""), Iv(2, "1", "2", "\"b\"")}),
       true,
       99,
       {"a", "b"}},
      {"count beyond int",
       Tier("99999999999999999999", {Iv(1, "0", "1", "\"a\"")}),
       true,
       2147483647,
       {"a"}},
      {"negative count", Tier("-3", {Iv(1, "0", "1", "\"a\"")}), true, -3, {}},
      {"count not a number", Tier("many", {Iv(1, "0", "1", "\"a\"")}), true, 0, {}},
      {"no count", "intervals: size =\nh\nxmin = 0\n", true, 0, {}},
      {"cut inside an interval",
       Tier("2", {Iv(1, "0", "1", "\"a\""), "        intervals [2]:\n  xmin = 1\n"}),
       true,
       2,
       {"a"}},
      {"text without quotes keeps the previous label",
       Tier("3", {Iv(1, "0", "1", "no quotes"), Iv(2, "1", "2", "\"b\""), Iv(3, "2", "3", "x")}),
       true,
       3,
       {"", "b", "b"}},
      {"unclosed quote runs to the line end",
       Tier("1", {Iv(1, "0", "1", "\"a b")}),
       true,
       1,
       {"a_b_"}},
      {"doubled quotes stand for one quote",
       Tier("1", {Iv(1, "0", "1", "\"say \"\"hi\"\"\"")}),
       true,
       1,
       {"say_\"hi\""}},
      {"long label keeps the intervals in step",
       Tier("2", {Iv(1, "0", "1", "\"" + longLabel + "\""), Iv(2, "1", "2", "\"b\"")}),
       true,
       2,
       {longLabel, "b"}},
      {"huge line before the tier",
       hugeLine + "\n" + Tier("1", {Iv(1, "0", "1", "\"a\"")}),
       true,
       1,
       {"a"}},
      {"second tier absent", Tier("1", {Iv(1, "0", "1", "\"a\"")}), false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tier number hangs on the case's name, so renaming that case would make it read tier 1
    // and fail.
    const auto t = ReadText(c.text, std::string(c.name) == "second tier absent" ? 2 : 1);
    EXPECT_EQ(t.found, c.found);
    EXPECT_EQ(t.announced, c.announced);
    std::vector<std::string> labels;
    for (const auto& iv : t.intervals) labels.push_back(iv.label);
    EXPECT_EQ(labels, c.labels);
  }
}

// The second interval has no readable times and takes 0 and 0.5 from the first. In the third, 1e-3
// is read as 0.001, but 1e60 is not accepted as a time, so the end stays 0.5.
TEST(ReadIntervalTier, BadTimesKeepThePreviousValue) {
  const auto t = ReadText(Tier(
      "3", {Iv(1, "0", "0.5", "\"a\""), Iv(2, "x", "y", "\"b\""), Iv(3, "1e-3", "1e60", "\"c\"")}));
  ASSERT_EQ(t.intervals.size(), 3u);
  EXPECT_FLOAT_EQ(t.intervals[1].xmin, 0.0f);
  EXPECT_FLOAT_EQ(t.intervals[1].xmax, 0.5f);
  EXPECT_FLOAT_EQ(t.intervals[2].xmin, 0.001f);
  EXPECT_FLOAT_EQ(t.intervals[2].xmax, 0.5f);
  std::ostringstream out;
  // Since only end times are written, all three lines carry 0.500000.
  tierconv::WriteLabelFile(out, t.intervals);
  EXPECT_EQ(out.str(), "separator ;\nfields 1\n#\n0.500000 26 a\n0.500000 26 b\n0.500000 26 c\n");
}

// A tab or other white space inside a label was written as is, and the readers then took
// only the part before it.
TEST(WriteLabelFile, EveryLabelStaysOneWord) {
  // The check runs through reading and writing together, since FromFormat itself turns only spaces
  // and newlines into '_'; the tab and the form feed must be gone by the time the text is written.
  const auto t =
      ReadText(Tier("2", {Iv(1, "0", "0.5", "\"a\tb\""), Iv(2, "0.5", "1", "\"c\fd e\"")}));
  std::ostringstream out;
  tierconv::WriteLabelFile(out, t.intervals);
  EXPECT_EQ(out.str(), "separator ;\nfields 1\n#\n0.500000 26 a_b\n1.000000 26 c_d_e\n");
}

TEST(ReadIntervalTier, SurvivesMutatedFiles) {
  // Random byte changes, cuts and insertions of real TextGrids: the reader always ends,
  // and never returns more intervals than announced.
  std::mt19937 gen(11);
  // The generator has a fixed seed and its raw values are used directly, so a failing round comes
  // back the same on the next run.
  for (const char* name : {"two-tiers-point-between.TextGrid", "non-ascii-utf16.TextGrid"}) {
    const std::string original = ReadFile(kData / name);
    for (int round = 0; round < 500; ++round) {
      std::string text = original;
      const int edits = 1 + static_cast<int>(gen() % 8);
      // A cut at position 0 empties the text, and the loop must then stop, because the remainder
      // by a size of zero is undefined.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = gen() % text.size();
        switch (gen() % 3) {
          case 0:
            text[at] = static_cast<char>(gen() % 256);
            break;
          case 1:
            text.resize(at);
            break;
          default:
            text.insert(at, 1, static_cast<char>(gen() % 256));
            break;
        }
      }
      for (int tier : {1, 2}) {
        const auto t = ReadText(text, tier);
        // A mutated count can be negative; the limit is then 0, so no interval may come back.
        ASSERT_LE(static_cast<long long>(t.intervals.size()), std::max(t.announced, 0));
      }
    }
  }
}
