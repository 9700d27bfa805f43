/*
 * Checks Parse for Praat Pitch text: which header forms, line ends and encodings give the same
 * frames, and which message refuses a bad file. PitchText builds a complete file from a frame
 * count, a first frame time and the values per frame, so that a test can spoil one of them and
 * leave the rest well formed. The announced count is written as given and need not match the
 * frames that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/praat_pitch.h"
#include "utf16.h"

namespace formats::praat_pitch {
namespace {

// A Pitch text in the layout Praat writes; frameWord "frames" or (older) "frame". The
// header of frame 1 is line 12.
std::string PitchText(const std::string& nx, const std::string& x1,
                      const std::vector<std::array<std::string, 3>>& frames,
                      const std::string& frameWord = "frames") {
  // The count and the time are strings so that a test can also pass text that is no number.
  std::string t =
      "File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n\nxmin = 0 \nxmax = 1 \nnx = " + nx +
      " \ndx = 0.01 \nx1 = " + x1 + " \nceiling = 400 \nmaxnCandidates = 1 \nframes []: \n";
  for (std::size_t k = 0; k < frames.size(); ++k) {
    t += "    " + frameWord + " [" + std::to_string(k + 1) + "]:\n";
    t += "        intensity = " + frames[k][0] + " \n";
    t += "        nCandidates = 1 \n        candidates []: \n            candidates [1]:\n";
    t += "                frequency = " + frames[k][1] + " \n";
    t += "                strength = " + frames[k][2] + " \n";
  }
  return t;
}

// The order is intensity, frequency, strength. The first frame has frequency 0, and the second has
// more digits than single precision holds.
const std::vector<std::array<std::string, 3>> kTwo = {{"0.25", "0", "0.4"},
                                                      {"0.5", "123.456789", "0.87654321"}};

TEST(PraatPitchParse, FramesInBothHeaderFormsAndLineEnds) {
  std::string crOnly = PitchText("2", "0.005", kTwo);
  for (char& ch : crOnly) ch = ch == '\n' ? '\r' : ch;
  // Widening character by character is enough because the text is plain ASCII.
  std::u16string wide;
  for (char ch : PitchText("2", "0.005", kTwo)) wide += static_cast<char16_t>(ch);
  const std::string texts[] = {PitchText("2", "0.005", kTwo),
                               PitchText("2", "0.005", kTwo, "frame"), crOnly,
                               testing::Utf16(wide)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    const base::Result<Pitch> pitch = Parse(text, "a.Pitch");
    ASSERT_TRUE(pitch.ok()) << pitch.message();
    ASSERT_TRUE(pitch->x1S.has_value());
    EXPECT_EQ(*pitch->x1S, 0.005);
    ASSERT_EQ(pitch->frames.size(), 2u);
    // Exact comparison works because the values are kept in single precision, and the literals are
    // rounded in the same way.
    EXPECT_EQ(pitch->frames[0].frequencyHz, 0.0f);
    EXPECT_EQ(pitch->frames[0].intensity, 0.25f);
    EXPECT_EQ(pitch->frames[1].frequencyHz, 123.456789f);
    EXPECT_EQ(pitch->frames[1].strength, 0.87654321f);
  }
}

struct BadPitch {
  const char* name;
  std::string text;
  std::string message;
};

TEST(PraatPitchParse, BadInputIsRefusedWithItsReason) {
  // Ends in two well-formed frames. Cutting 40 characters removes the last strength line, 32
  // characters, and the final 8 of the frequency line before it, so frame 2 is left without a
  // frequency value.
  const std::string good = PitchText("2", "0.02", {{"1", "100", "0.9"}, {"1", "110", "0.9"}});
  const BadPitch cases[] = {
      {"empty", "", "a.Pitch: not a Pitch file (no frame count \"nx = \")"},
      {"garbage", std::string("\0\xff\x01junk\n\0\0", 10),
       "a.Pitch: not a Pitch file (no frame count \"nx = \")"},
      {"frame count not a number", "nx = many \n",
       "a.Pitch: not a Pitch file (no frame count \"nx = \")"},
      {"fractional frame count", "nx = 1.5 \n",
       "a.Pitch: not a Pitch file (no frame count \"nx = \")"},
      {"count that lies", PitchText("2000000000", "0.02", {{"1", "100", "0.9"}}),
       "a.Pitch: the file ends before its 2000000000 frames"},
      {"count beyond integers", "nx = 1e30 \n",
       "a.Pitch: the file ends before its 1000000000000000019884624838656 frames"},
      {"x1 not a number", PitchText("1", "soon", {{"1", "100", "0.9"}}),
       "a.Pitch: first frame time x1 out of range"},
      {"x1 after a day", PitchText("1", "86400.5", {{"1", "100", "0.9"}}),
       "a.Pitch: first frame time x1 out of range"},
      {"truncated", good.substr(0, good.size() - 40), "a.Pitch: the file ends before frame 2 of 2"},
      {"frame count one too many",
       PitchText("3", "0.02", {{"1", "100", "0.9"}, {"1", "110", "0.9"}}) + std::string(20, '\n'),
       "a.Pitch: the file ends before frame 3 of 3"},
      {"value not a number", PitchText("1", "0.02", {{"1", "x", "0.9"}}),
       "a.Pitch:13: frame 1 is not in the Pitch layout"},
      {"value beyond single precision", PitchText("1", "0.02", {{"1e300", "100", "0.9"}}),
       "a.Pitch:13: frame 1 is not in the Pitch layout"},
      {"huge line for a value", PitchText("1", "0.02", {{std::string(1 << 20, '9'), "100", "0.9"}}),
       "a.Pitch:13: frame 1 is not in the Pitch layout"},
  };
  for (const BadPitch& c : cases) {
    SCOPED_TRACE(c.name);
    const base::Result<Pitch> pitch = Parse(c.text, "a.Pitch");
    ASSERT_FALSE(pitch.ok());
    EXPECT_EQ(pitch.status().kind(), base::ErrorKind::kBadData);
    EXPECT_EQ(pitch.message(), c.message);
  }
}

// A count of 0 is enough for a valid file. The missing x1 is told apart from a time of 0 by
// leaving it empty.
TEST(PraatPitchParse, WithoutX1AndWithoutFrames) {
  const base::Result<Pitch> none = Parse("nx = 0 \n", "a.Pitch");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->x1S.has_value());
  EXPECT_TRUE(none->frames.empty());
}

}  // namespace
}  // namespace formats::praat_pitch
