// Inputs that the fuzz targets (fuzz/) found to crash or stall a reader, kept as
// fixtures in tests/data/editor/fuzz/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/recording.h"
#include "support/temp_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const std::string kFuzzData = std::string(TEST_DATA_DIR) + "/editor/fuzz/";

std::string CopyFixture(const TempDir& dir, const std::string& name) {
  fs::copy_file(kFuzzData + name, dir.File(name));
  return dir.File(name);
}

// "nx = 0888...8" (91 digits) once overflowed the conversion of the frame count to an
// integer; now the count is refused, as it cannot fit the file, and nothing is written.
TEST(PitchToF0AsciiRegression, FrameCountBeyondIntegers) {
  TempDir dir;
  const PitchConversion r =
      PitchToF0Ascii(CopyFixture(dir, "pitch-frame-count-beyond-integers.Pitch"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.message.find("ends before its"), std::string::npos) << r.message;
  EXPECT_FALSE(fs::exists(dir.File("pitch-frame-count-beyond-integers.f0_ascii")));
}

// A first frame at 19743 s (nx = 0) asks for 1974300 unvoiced lines; each was formatted
// anew, which took tens of seconds. The lines are the same and now cost a copy each.
TEST(PitchToF0AsciiRegression, FirstFrameHoursIntoTheRecording) {
  TempDir dir;
  const PitchConversion r =
      PitchToF0Ascii(CopyFixture(dir, "pitch-first-frame-after-5-hours.Pitch"));
  ASSERT_EQ(r.status, 1) << r.message;
  EXPECT_EQ(r.frames, 0);
  EXPECT_EQ(r.leadingLines, 1974300);
  const std::string line = "0.000000 0.000000 0.000000 0.000000\n";
  EXPECT_EQ(fs::file_size(r.outputPath), line.size() * 1974300u);
}

}  // namespace
}  // namespace editor
