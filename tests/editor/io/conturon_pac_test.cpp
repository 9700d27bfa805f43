// PAC files travel both ways between the editor and the extraction program: the editor's
// file is read by Conturon, refined, written again, and read back by the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/pac_file.h"
#include "support/f0_ascii.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

using testing::ReadAll;
using testing::TempDir;

const std::string kConturon = std::string(BUILD_ROOT_DIR) + "/extract/Conturon";

int RunIn(const std::string& folder, std::vector<std::string> args) {
  return test_support::RunProgram(args, folder).status;
}

// 3 s of contour: a phrase-like fall from 130 Hz with a rise-fall accent at 1.0-1.3 s.
std::string Contour() {
  std::string text;
  for (int k = 0; k < 300; ++k) {
    const double t = k * 0.01;
    const bool voiced = k >= 20 && k < 280;
    double f0 = 130.0 - 10.0 * t;
    if (t >= 1.0 && t < 1.3) f0 *= 1.25;
    text += test_support::F0AsciiLine(voiced ? f0 : 0.0);
  }
  return text;
}

TEST(ConturonPac, EditorFileRefinedByConturonIsReadBack) {
  if (access(kConturon.c_str(), X_OK) != 0) GTEST_SKIP() << "Conturon not built";
  TempDir dir;
  dir.Write("take.f0_ascii", Contour());
  ModelParams m;
  m.Fb = 100.0;
  m.frameCount = 300;
  m.phrases.InsertFull(PhraseCmd{-0.3, 2.99, 0.4, 2.0});
  m.tones.InsertFull(ToneCmd{0.95, 1.3, 0.2, 0.0, 0.0, 0.0, 20.0});
  const std::string pac = dir.File("take.PAC");
  ASSERT_EQ(WritePacFile(pac, m).status, 1);
  const std::string written = ReadAll(pac);

  // Entry 2: Conturon reads these commands, refines and prunes them, writes take.PAC.
  ASSERT_EQ(
      RunIn(dir.path().string(), {kConturon, "take.f0_ascii", "2", "4", "0.0001", "auto", "2"}), 0);
  ASSERT_NE(ReadAll(pac), written) << "Conturon did not rewrite the file";

  ModelParams back;
  const PacReadResult r = ReadPacFile(pac, back);
  ASSERT_EQ(r.status, 1) << r.message;
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(back.name, "take");
  EXPECT_EQ(back.frameCount, 300);
  EXPECT_GT(back.Fb, 50.0);
  EXPECT_LT(back.Fb, 200.0);
  ASSERT_GE(back.phrases.Count(), 1);
  EXPECT_GT(back.phrases.ItemAt(1).alpha, 0.0);  // 1/s, not per frame
  for (int j = 1; j <= back.tones.Count(); ++j) {
    EXPECT_GT(back.tones.ItemAt(j).beta, 1.0);
    EXPECT_LT(back.tones.ItemAt(j).T1, 3.0);  // seconds, not frames
  }
}

}  // namespace
}  // namespace editor
