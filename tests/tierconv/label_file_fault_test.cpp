// The label file written by the TextGrid conversion, when the write fails half-way: the
// old label file stays whole, no temporary file is left, and the result says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/write_failure.h"
#include "tierconv/textgrid.h"

namespace {

namespace fs = std::filesystem;
using test_support::FileSizeLimit;
using test_support::FolderNames;
using test_support::FullFolder;
using tierconv::ConvertStatus;

// Stands for labels from an earlier conversion. At 12 bytes it fits under the size limit used
// below, and it differs from anything the conversion writes.
const std::string kOld = "old content\n";

// A TextGrid of one interval tier with 40 intervals (a label file of about 1 KB).
std::string TextGrid() {
  std::ostringstream s;
  s << "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0 \nxmax = 4 \n"
       "tiers? <exists> \nsize = 1 \nitem []: \n    item [1]:\n        class = \"IntervalTier\" \n"
       "        name = \"words\" \n        xmin = 0 \n        xmax = 4 \n"
       "        intervals: size = 40 \n";
  // Interval k runs from 0.1 * (k - 1) to 0.1 * k: the third from 0.2 to 0.3, the fortieth up to
  // 4, which meets the tier's xmax.
  for (int k = 1; k <= 40; ++k) {
    s << "        intervals [" << k << "]:\n            xmin = " << 0.1 * (k - 1)
      << " \n            xmax = " << 0.1 * k << " \n            text = \"word " << k << "\" \n";
  }
  return s.str();
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written
// before a caller goes on to make writes fail.
void Write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Expects s.TextGrid and s.lab in dir and writes that already fail. It converts through both entry
// points, where TextGridToLab reports failure as 0, then compares the old labels and the list of
// names with those from before.
void ExpectOldLabelsKept(const fs::path& dir) {
  const std::vector<std::string> before = FolderNames(dir);
  const tierconv::ConvertResult r =
      tierconv::ConvertTextGrid((dir / "s.TextGrid").string(), 1, nullptr);
  EXPECT_EQ(r.status, ConvertStatus::kCannotWriteOutput);
  EXPECT_NE(r.message.find("s.lab: cannot write"), std::string::npos) << r.message;
  EXPECT_EQ(tierconv::TextGridToLab((dir / "s.TextGrid").string()), 0);
  EXPECT_EQ(ReadFile(dir / "s.lab"), kOld);
  EXPECT_EQ(FolderNames(dir), before) << "a temporary file was left";
}

TEST(LabelFileFault, FileSizeLimitKeepsTheOldLabels) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("label-fault-" + std::to_string(getpid()));
  fs::create_directories(dir);
  Write(dir / "s.TextGrid", TextGrid());
  Write(dir / "s.lab", kOld);
  {
    // Set only after both inputs are written, as the cap holds for every file of the process. The
    // new labels, about 1 KB, break off at 200 bytes; leaving the block lifts the cap for the
    // conversion that must succeed.
    FileSizeLimit limit(200);
    ASSERT_TRUE(limit.Active());
    ExpectOldLabelsKept(dir);
  }
  EXPECT_EQ(tierconv::TextGridToLab((dir / "s.TextGrid").string()), 1);
  // Shows that the finished file really is larger than the cap, so the cap was bound to stop the
  // earlier attempts.
  EXPECT_GT(fs::file_size(dir / "s.lab"), 200u);
  fs::remove_all(dir);
}

TEST(LabelFileFault, FullFileSystemKeepsTheOldLabels) {
  FullFolder full;
  if (!full.Mounted()) GTEST_SKIP() << full.Reason();
  Write(full.Path() / "s.TextGrid", TextGrid());
  Write(full.Path() / "s.lab", kOld);
  // Comes after the inputs, which need space themselves; from here on a new file finds no room.
  full.Fill();
  ExpectOldLabelsKept(full.Path());
  // With the filler gone the same conversion has to succeed, which ties the earlier failure to the
  // full disk and not to the input.
  full.Empty();
  EXPECT_EQ(tierconv::TextGridToLab(full.File("s.TextGrid")), 1);
  EXPECT_NE(ReadFile(full.Path() / "s.lab"), kOld);
}

}  // namespace
