// wav2f0 on Praat's F0 objects: a PitchTier in each form gives the one conversion of
// formats/pitch_tier.h.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/f0_ascii.h"
#include "formats/pitch_tier.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The expected text comes from the same reader and formatter run in this process on
// auto-step.PitchTier, so all three forms of the tier must end in one identical F0 file.
TEST(Wav2f0Input, PitchTierInEveryForm) {
  const std::string wav2f0 = std::string(BUILD_ROOT_DIR) + "/wav2f0/wav2f0";
  const fs::path data = fs::path(TEST_DATA_DIR) / "pitch";
  const auto tier = formats::pitch_tier::Read((data / "auto-step.PitchTier").string());
  ASSERT_TRUE(tier.ok()) << tier.message();
  const std::string expected = formats::FormatF0Ascii(formats::pitch_tier::F0AsciiFramesOf(*tier));
  const test_support::TempDir dir("wav2f0-input");
  for (const char* file :
       {"auto-step.PitchTier", "auto-step-short.PitchTier", "auto-step-binary.PitchTier"}) {
    SCOPED_TRACE(file);
    const fs::path in = dir.path() / file;
    // The input is copied to the temporary folder because the program writes its f0_ascii file
    // beside its input; the test data stays unchanged.
    fs::copy_file(data / file, in);
    const test_support::ProgramResult r =
        test_support::RunProgram({wav2f0, in.string()}, dir.path());
    // A failed run ends the test here, as there would be no output worth comparing.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, testing::HasSubstr("61 frames"));
    fs::path out = in;
    out.replace_extension("f0_ascii");
    EXPECT_EQ(test_support::ReadAll(out), expected);
  }
}

}  // namespace
