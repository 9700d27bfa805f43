// "Auto Pac" with "Add Negtive Command" runs the real Contura from the editor's folder and
// loads its negative tone commands; unticked, Conturon finds none.
#include <gtest/gtest.h>

#include <filesystem>

#include "io/auto_extract.h"
#include "io/pac_file.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

int NegativeTones(const ModelParams& params) {
  int n = 0;
  for (int pos = 1; pos <= params.tones.Count(); ++pos)
    if (params.tones.ItemAt(pos).At12 < 0.0) ++n;
  return n;
}

TEST(ConturaAutoExtract, LoadsNegativeToneCommands) {
  testing::TempDir dir;
  const fs::path programs = dir.path() / "editor dir";
  const fs::path recordings = dir.path() / "my recordings";
  fs::create_directories(programs);
  fs::create_directories(recordings);
  for (const char* program : {"Conturon", "Contura"})
    fs::copy_file(fs::path(BUILD_ROOT_DIR) / "extract" / program, programs / program);
  fs::copy_file(fs::path(PROJECT_SOURCE_DIR) / "extract" / "accent1Hz.fir",
                programs / "accent1Hz.fir");
  // A contour made from known commands, two of its accents falls.
  fs::copy_file(fs::path(TEST_DATA_DIR) / "extract" / "refined" / "falls3.f0_ascii",
                recordings / "x.f0_ascii");

  AutoExtractOptions options;
  options.programDir = programs;
  options.settle = std::chrono::milliseconds(0);
  AutoExtractSettings settings;  // "Add Negtive Command" is ticked by default
  for (const bool negative : {true, false}) {
    SCOPED_TRACE(negative ? "Contura" : "Conturon");
    settings.m_addNegative = negative ? 1 : 0;
    const AutoExtractResult run = RunAutoExtraction(recordings / "x.wav", settings, options);
    ASSERT_TRUE(run.ok) << run.message;
    ModelParams params;
    ASSERT_EQ(ReadPacFile(run.pacPath.string(), params).status, 1);
    EXPECT_GT(params.tones.Count(), 0);
    if (negative)
      EXPECT_GT(NegativeTones(params), 0);
    else
      EXPECT_EQ(NegativeTones(params), 0);
  }
}

}  // namespace
}  // namespace editor
