// Conturon's files that replace others (the PAC file and the per-run table), when the
// write fails half-way: the old file stays whole, no temporary file is left, and the run
// says so. Writes are made to fail by a file size limit and by a full file system.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "extract/pac_file.h"
#include "support/capture.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "support/write_failure.h"

namespace extract {
namespace {

namespace fs = std::filesystem;
using test_support::FileSizeLimit;
using test_support::FolderNames;
using test_support::FullFolder;
using testing::CapturedIo;
using testing::ConturonPath;
using testing::ReadText;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteText;

const std::string kOld = "old content\n";
const char kOpenError[] = "*** error : PAC-file open error.\n";

std::vector<PhraseCommand> Phrases() {
  std::vector<PhraseCommand> p(10);
  for (int i = 0; i < 10; ++i) {
    p[i].T0 = 20.0f * i;
    p[i].T0e = 300.0f;
    p[i].Ap = 0.3f;
    p[i].alpha = 0.02f;
  }
  return p;
}

std::vector<AccentCommand> Accents() {
  std::vector<AccentCommand> a(10);
  for (int i = 0; i < 10; ++i) {
    a[i].T1 = 20.0f * i + 5.0f;
    a[i].T2 = 20.0f * i + 15.0f;
    a[i].Aa = 0.25f;
    a[i].beta = 0.2f;
  }
  return a;
}

// Writes the PAC file dir/take.PAC; returns what WritePac returned.
int WriteTake(const fs::path& dir, CapturedIo& cap) {
  return WritePac(Phrases(), Accents(), std::log(110.0f), (dir / "take").string(), 300, 0,
                  cap.io());
}

TEST(WritersFault, PacFileUnderAFileSizeLimit) {
  TempDir dir;
  WriteText(dir.File("take.PAC"), kOld);
  {
    FileSizeLimit limit(200);
    ASSERT_TRUE(limit.Active());
    CapturedIo cap;
    EXPECT_EQ(WriteTake(dir.path(), cap), 0);
    EXPECT_EQ(cap.err.Text(), kOpenError);
  }
  EXPECT_EQ(ReadText(dir.File("take.PAC")), kOld);
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"take.PAC"});
  CapturedIo cap;
  EXPECT_EQ(WriteTake(dir.path(), cap), 20);
  EXPECT_GT(fs::file_size(dir.File("take.PAC")), 200u);
}

TEST(WritersFault, PacFileOnAFullFileSystem) {
  FullFolder full;
  if (!full.Mounted()) GTEST_SKIP() << full.Reason();
  WriteText(full.File("take.PAC"), kOld);
  full.Fill();
  CapturedIo cap;
  EXPECT_EQ(WriteTake(full.Path(), cap), 0);
  EXPECT_EQ(cap.err.Text(), kOpenError);
  EXPECT_EQ(ReadText(full.File("take.PAC")), kOld);
  EXPECT_EQ(full.Names(), std::vector<std::string>{"take.PAC"});
  full.Empty();
  EXPECT_EQ(WriteTake(full.Path(), cap), 20);
}

// 300 frames, voiced from 20 to 279 at 110 Hz.
std::string Contour() {
  std::string text;
  char line[128];
  for (int k = 0; k < 300; ++k) {
    const bool voiced = k >= 20 && k <= 279;
    std::snprintf(line, sizeof line, "%f %f %f %f\n", voiced ? 110.0f : 0.0f, voiced ? 1.0f : 0.0f,
                  voiced ? 10000.0f : 0.0f, voiced ? 0.9f : 0.4f);
    text += line;
  }
  return text;
}

const char kPac[] =
    "take\n\n\n\n\n\n300\n1\n1\n110.000000\n0.01\n0.0\n0\n\n\n\n\n\n\n\n"
    "-0.2000  2.9900  0.3000  2.0000\n"
    " 0.5000  0.8000  0.2500 20.0000\n";

// A run from the PAC file (entry 4) to the table of exit 4 whose table cannot be written:
// the old table stays, and the run names the table it could not write.
TEST(WritersFault, RunTableUnderAFileSizeLimit) {
  TempDir dir;
  WriteText(dir.File("take.f0_ascii"), Contour());
  WriteText(dir.File("take.PAC"), kPac);
  WriteText(dir.File("take.4.txt"), kOld);
  fs::copy_file(std::string(PROJECT_SOURCE_DIR) + "/extract/accent1Hz.fir",
                dir.File("accent1Hz.fir"));
  testing::ProgramResult r;
  {
    // Big enough for the run's messages, too small for its table.
    FileSizeLimit limit(2048);
    ASSERT_TRUE(limit.Active());
    r = RunProgram(ConturonPath(), {"take.f0_ascii", "4", "4", "0.0001", "auto", "2"},
                   dir.path().string());
  }
  EXPECT_NE(r.err.find("*** error : cannot write take.4.txt.\n"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(dir.File("take.4.txt")), kOld);
  const std::vector<std::string> want = {"accent1Hz.fir", "interpolation.txt", "take.4.txt",
                                         "take.PAC", "take.f0_ascii"};
  EXPECT_EQ(FolderNames(dir.path()), want);

  // Without the limit the same run replaces the table.
  r = RunProgram(ConturonPath(), {"take.f0_ascii", "4", "4", "0.0001", "auto", "2"},
                 dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadText(dir.File("take.4.txt")), kOld);
  EXPECT_EQ(FolderNames(dir.path()), want);
}

}  // namespace
}  // namespace extract
