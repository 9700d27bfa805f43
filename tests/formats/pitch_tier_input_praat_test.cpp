// PitchTier files in every form as F0 input: the same lines from each form, and every
// voiced line within 0.1 Hz of Praat's value at its time.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/pitch_tier.h"
#include "support/praat.h"

namespace {

namespace fs = std::filesystem;

// The form's fields are filled in order from the arguments given to RunPraat: the path, then the
// number of lines. Reading the file selects the new object, which is what the query then works on.
// One value per line comes out, for times 0, 0.01, 0.02 and so on.
constexpr const char* kPraatValues = R"(form Values
  sentence path
  integer lines
endform
Read from file: path$
for k from 0 to lines - 1
  v = Get value at time: k * 0.01
  appendInfoLine: fixed$(v, 6)
endfor
)";

TEST(PitchTierPraat, EveryFormGivesPraatsValues) {
  const fs::path dir = fs::path(TEST_DATA_DIR) / "pitch";
  std::vector<formats::F0AsciiFrame> first;
  for (const char* file :
       {"auto-step.PitchTier", "auto-step-short.PitchTier", "auto-step-binary.PitchTier"}) {
    SCOPED_TRACE(file);
    const auto tier = formats::pitch_tier::Read((dir / file).string());
    ASSERT_TRUE(tier.ok()) << tier.message();
    const std::vector<formats::F0AsciiFrame> lines = formats::pitch_tier::F0AsciiFramesOf(*tier);
    // At 0.01 s per line, 0 to 0.6 s gives 61 lines, both ends included.
    ASSERT_EQ(lines.size(), 61u);  // 0 .. 0.6 s
    const test_support::ProgramResult run =
        test_support::RunPraat(kPraatValues, {(dir / file).string(), std::to_string(lines.size())});
    ASSERT_EQ(run.status, 0) << run.message << run.err;
    std::istringstream in(run.out);
    int voiced = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      double praat = 0.0;
      // Reads a value before the voicing is looked at: skipping a line without reading would set
      // the remaining values against the wrong times.
      ASSERT_TRUE(in >> praat);
      if (lines[k].voicing == 0.0) continue;
      ++voiced;
      EXPECT_NEAR(lines[k].f0Hz, praat, 0.1) << "line " << k;
    }
    // Guards against a run that passes because nearly all lines were skipped as unvoiced.
    EXPECT_GT(voiced, 30);
    // The first form is the reference. The later forms must equal it exactly and not just within
    // 0.1 Hz, and the size check above keeps first[k] in range.
    if (first.empty()) {
      first = lines;
      continue;
    }
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k].f0Hz, first[k].f0Hz);
  }
}

TEST(PitchTierParse, BadFilesSayWhy) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // The rows continue with Praat's short text form, bare numbers without names: start, end, number
  // of points, then time and value per point.
  const std::string head = "File type = \"ooTextFile\"\nObject class = \"PitchTier\"\n\n";
  // Messages are given in part and searched for in the full text. In the row with the false count,
  // 3 points are announced and one is present, so the fault is named at point 2. In the row going
  // back, 0.2 follows 0.5, and point 2 is again the one at fault.
  const Case cases[] = {
      {"a TextGrid", "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n",
       "not a PitchTier file"},
      {"empty", "", "not a PitchTier file"},
      {"header cut short", head + "0\n", "header is cut short"},
      {"count that lies", head + "0\n1\n3\n0.1\n100\n", "ends before point 2 of 3"},
      {"negative count", head + "0\n1\n-2\n", "header is cut short"},
      {"domain of centuries", head + "0\n1e196\n0\n", "domain ends after 86400 s"},
      {"time going back", head + "0\n1\n2\n0.5\n100\n0.2\n110\n", "point 2 lies before"},
      {"undefined value", head + "0\n1\n1\n0.5\n--undefined--\n", "point 1 is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tier = formats::pitch_tier::Parse(c.text, "t.PitchTier");
    ASSERT_FALSE(tier.ok());
    EXPECT_NE(tier.message().find(c.message), std::string::npos) << tier.message();
  }
}

}  // namespace
