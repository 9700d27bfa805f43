// TextGrids in the three forms Praat writes, and label paths that are not tierconv's to
// replace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "tierconv/textgrid.h"

namespace {

namespace fs = std::filesystem;
using test_support::RunProgram;
using test_support::TempDir;

const fs::path kData = fs::path(TEST_DATA_DIR) / "tierconv";
const std::string kTierconv = std::string(BUILD_ROOT_DIR) + "/tierconv/tierconv";

// Times single precision cannot hold (1234.567891) and nine decimals (0.123456789) keep
// their digits; the doubled quote is one quote; the point tier before does not count.
const char kEveryFormLab[] =
    "separator ;\nfields 1\n#\n"
    "0.123456789 26 say_\"hi\"\n"
    "1234.567891 26 two_lines\n"
    "1300.000000 26 Gr\xC3\xBC\xC3\x9F"
    "e\n";

TEST(TierconvForms, LongShortAndBinaryGiveOneLabelFile) {
  struct Case {
    const char* file;
    const char* lab;
  };
  const Case cases[] = {
      {"every-form-long.TextGrid", kEveryFormLab},
      {"every-form-short.TextGrid", kEveryFormLab},
      {"every-form-binary.TextGrid", kEveryFormLab},
      {"short-ascii.TextGrid", "separator ;\nfields 1\n#\n0.310000 26 a_b\n1.200000 26 #\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TempDir dir;
    const fs::path tg = dir.path() / "x.TextGrid";
    fs::copy_file(kData / c.file, tg);
    const test_support::ProgramResult r = RunProgram({kTierconv, tg.string()}, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test_support::ReadAll(dir.path() / "x.lab"), c.lab);
  }
}

TEST(TierconvForms, NeverReplacesAFileThatIsNotItsOwn) {
  const TempDir dir;
  const std::string grid = test_support::ReadAll(kData / "short-ascii.TextGrid");
  // "x.textgrid" gives the label path "x.TextGrid": another TextGrid stands there.
  test_support::WriteAll(dir.path() / "x.textgrid", grid);
  const std::string other = test_support::ReadAll(kData / "every-form-binary.TextGrid");
  test_support::WriteAll(dir.path() / "x.TextGrid", other);
  // A label path that is the input through a link.
  fs::create_directory(dir.path() / "in");
  test_support::WriteAll(dir.path() / "in" / "y.TextGrid", grid);
  fs::create_symlink(dir.path() / "in" / "y.TextGrid", dir.path() / "in" / "y.lab");

  struct Case {
    fs::path input;
    const char* message;
    fs::path kept;
    std::string content;
  };
  const Case cases[] = {
      {dir.path() / "x.textgrid", "would replace a TextGrid", dir.path() / "x.TextGrid", other},
      {dir.path() / "in" / "y.TextGrid", "would replace the input itself",
       dir.path() / "in" / "y.TextGrid", grid},
      {dir.path() / "in" / "." / "y.TextGrid", "would replace the input itself",
       dir.path() / "in" / "y.TextGrid", grid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.string());
    const test_support::ProgramResult r = RunProgram({kTierconv, c.input.string()}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_THAT(r.err, testing::HasSubstr(c.message));
    EXPECT_EQ(test_support::ReadAll(c.kept), c.content);
  }
  EXPECT_EQ(tierconv::TextGridToLab((dir.path() / "x.textgrid").string()), 0);
  EXPECT_EQ(test_support::ReadAll(dir.path() / "x.TextGrid"), other);
}

}  // namespace
