// The f0_ascii conversion of Praat Pitch files in every form against Praat's own value at
// each line's time (line k at k * 0.01 s): within 0.1 Hz, unvoiced where Praat has none.
#include "support/praat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/praat_pitch.h"

namespace {

namespace fs = std::filesystem;
const fs::path kPitch = fs::path(TEST_DATA_DIR) / "pitch";

// Praat's F0 at k * 0.01 s for k < lines, 0 where undefined.
std::vector<double> PraatValues(const fs::path& path, std::size_t lines, const char* rule) {
  const std::string script = R"(form Values
  sentence path
  integer lines
  word rule
endform
Read from file: path$
writeInfo: ""
for k from 0 to lines - 1
  f = Get value at time: k * 0.01, "Hertz", rule$
  if f = undefined
    f = 0
  endif
  appendInfoLine: fixed$(f, 6)
endfor
)";
  const test_support::ProgramResult run =
      test_support::RunPraat(script, {path.string(), std::to_string(lines), rule});
  EXPECT_EQ(run.status, 0) << run.message << run.err;
  std::istringstream in(run.out);
  std::vector<double> values;
  double v = 0.0;
  while (in >> v) values.push_back(v);
  return values;
}

TEST(PraatPitchPraat, EveryFormGivesPraatsValueAtEachLine) {
  struct Case {
    const char* file;
    const char* rule;  // Praat's: frames of 10 ms are taken one per line, others interpolated
  };
  const Case cases[] = {
      {"auto-step.Pitch", "linear"},        {"auto-step-short.Pitch", "linear"},
      {"auto-step-binary.Pitch", "linear"}, {"auto-step-utf16.Pitch", "linear"},
      {"step-5ms.Pitch", "linear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const base::Result<formats::praat_pitch::Pitch> pitch =
        formats::praat_pitch::Read((kPitch / c.file).string());
    ASSERT_TRUE(pitch.ok()) << pitch.message();
    const std::vector<formats::F0AsciiFrame> lines = formats::praat_pitch::F0AsciiFramesOf(*pitch);
    // The contour ends with the recording (0.6 s), not a stretched frame count later.
    EXPECT_EQ(lines.size(), 61u);
    const std::vector<double> praat = PraatValues(kPitch / c.file, lines.size(), c.rule);
    ASSERT_EQ(praat.size(), lines.size());
    std::size_t voiced = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      SCOPED_TRACE("line " + std::to_string(k));
      EXPECT_NEAR(lines[k].f0Hz, praat[k], 0.1);
      EXPECT_EQ(lines[k].voicing, praat[k] > 0 ? 1.0 : 0.0);
      voiced += praat[k] > 0 ? 1 : 0;
    }
    EXPECT_GT(voiced, 20u);
  }
}

TEST(PraatPitchPraat, TenMillisecondFramesStayOnePerLine) {
  const fs::path speech = fs::path(TEST_DATA_DIR) / "wav" / "speech-en.Pitch";
  const base::Result<formats::praat_pitch::Pitch> pitch =
      formats::praat_pitch::Read(speech.string());
  ASSERT_TRUE(pitch.ok()) << pitch.message();
  const std::vector<formats::F0AsciiFrame> lines = formats::praat_pitch::F0AsciiFramesOf(*pitch);
  ASSERT_EQ(lines.size(), std::lround(*pitch->x1S / 0.01) + pitch->frames.size());
  const std::vector<double> praat = PraatValues(speech, lines.size(), "nearest");
  ASSERT_EQ(praat.size(), lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE("line " + std::to_string(k));
    EXPECT_NEAR(lines[k].f0Hz, praat[k], 0.1);
  }
}

}  // namespace
