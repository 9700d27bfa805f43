/*
 * Runs the F0 contour parser with the option sets of its two callers, the extraction and the
 * editor, and checks where their results agree and differ. Each text of the table goes through
 * both, and the frames are compared together with the two fault counters that the contour carries.
 * Further tests cover the precision of the numbers, the limit on frames, and the way back from
 * written text to frames.
 */
#include "formats/f0_ascii.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace formats {
namespace {

std::vector<double> F0s(const F0AsciiContour& c) {
  std::vector<double> f0;
  for (const F0AsciiFrame& f : c.frames) f0.push_back(f.f0Hz);
  return f0;
}

// What one caller should get. The defaults mean no faults, so a case names the counters only when
// they matter; lines are counted from 1, which leaves 0 free for "none".
struct Expected {
  std::vector<double> f0;
  int notFiniteLine = 0;
  int withoutF0 = 0;
};

struct Case {
  const char* name;
  std::string text;
  Expected extraction;
  Expected editor;
};

// The extraction and the editor read each line alike; only a blank line ends the editor's
// contour, while for the extraction it is a frame of zeros.
TEST(ParseF0Ascii, BothCallersReadLinesAlike) {
  const Case cases[] = {
      {"empty", "", {{}}, {{}}},
      {"four numbers a line", "100 1 2 3\n110 1 2 3", {{100, 110}}, {{100, 110}}},
      {"windows line ends", "100 1 2 3\r\n110 1 2 3\r\n", {{100, 110}}, {{100, 110}}},
      {"carriage returns alone", "100 1 2 3\r110 1 2 3\r", {{100, 110}}, {{100, 110}}},
      {"a blank line", "100 1\n\n120\n", {{100, 0, 120}, 0, 1}, {{100}}},
      {"a word for F0", "abc 1 2 3\n100\n", {{0, 100}, 0, 1}, {{0, 100}, 0, 1}},
      {"a number glued to a word", "100abc 1 2 3\n", {{0}, 0, 1}, {{0}, 0, 1}},
      {"hex", "0x64 1\n", {{0}, 0, 1}, {{0}, 0, 1}},
      {"negative F0", "-5 1 2 3\n100 1\n", {{0, 100}, 0, 1}, {{0, 100}, 0, 1}},
      {"not finite", "100 1\nnan 1 inf 1e999\n", {{100, 0}, 2, 1}, {{100, 0}, 2, 1}},
      {"beyond single precision", "1e39 1\n", {{0}, 1, 1}, {{1e39}}},
      {"text after four numbers", "100 1 2 3 4 abc\n", {{100}}, {{100}}},
      {"binary", std::string("\x7f\0\xff\n\x01", 5), {{0, 0}, 0, 2}, {{0, 0}, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const base::Result<F0AsciiContour> extraction =
        ParseF0Ascii(c.text, "x.f0_ascii", kExtractionF0Ascii);
    const base::Result<F0AsciiContour> editor = ParseF0Ascii(c.text, "x.f0_ascii", kEditorF0Ascii);
    ASSERT_TRUE(extraction.ok()) << extraction.message();
    ASSERT_TRUE(editor.ok()) << editor.message();
    EXPECT_EQ(F0s(*extraction), c.extraction.f0);
    EXPECT_EQ(extraction->firstNotFiniteLine, c.extraction.notFiniteLine);
    EXPECT_EQ(extraction->framesWithoutF0, c.extraction.withoutF0);
    EXPECT_EQ(F0s(*editor), c.editor.f0);
    EXPECT_EQ(editor->firstNotFiniteLine, c.editor.notFiniteLine);
    EXPECT_EQ(editor->framesWithoutF0, c.editor.withoutF0);
  }
}

TEST(ParseF0Ascii, ValuesAndPrecision) {
  const std::string text = "112.5 1 7512.25 0.9\n123.456789 1 0.1 0.2\n";
  const base::Result<F0AsciiContour> extraction =
      ParseF0Ascii(text, "x.f0_ascii", kExtractionF0Ascii);
  const base::Result<F0AsciiContour> editor = ParseF0Ascii(text, "x.f0_ascii", kEditorF0Ascii);
  ASSERT_TRUE(extraction.ok());
  ASSERT_TRUE(editor.ok());
  EXPECT_EQ(extraction->frames[0].intensity, 7512.25);
  // The extraction rounds to single precision and widens again, so the expected value must go
  // through float too; 123.456789 as a double would not compare equal. 7512.25 above is exact in
  // both.
  EXPECT_EQ(extraction->frames[1].f0Hz, static_cast<double>(123.456789f));
  EXPECT_EQ(editor->frames[1].f0Hz, 123.456789);
  EXPECT_EQ(editor->frames[1].strength, 0.2);
}

TEST(ParseF0Ascii, RefusesMoreFramesThanAllowed) {
  F0AsciiOptions options = kExtractionF0Ascii;
  options.maxFrames = 3;
  // The limit is inclusive: three frames pass with maxFrames 3, and the fourth is refused.
  EXPECT_TRUE(ParseF0Ascii("1\n2\n3\n", "x.f0_ascii", options).ok());
  const base::Result<F0AsciiContour> r = ParseF0Ascii("1\n2\n3\n4\n", "x.f0_ascii", options);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.status().kind(), base::ErrorKind::kTooLarge);
  EXPECT_EQ(r.message(), "x.f0_ascii has more than 3 frames");
  // The editor stops at the first blank line, so what follows it does not count.
  options.stopAtBlankLine = true;
  EXPECT_TRUE(ParseF0Ascii("1\n2\n3\n\n4\n5\n", "x.f0_ascii", options).ok());
}

TEST(FormatF0Ascii, WritesPrintfLinesThatReadBack) {
  // Negative zero keeps its sign in the text, as printf writes it.
  const std::vector<F0AsciiFrame> frames = {
      {0, 0, 0, 0}, {0, 0, 0, 0}, {-0.0, 0, 0, 0}, {97.56877, 1, 1234.5, 0.912345678}};
  const std::string text = FormatF0Ascii(frames);
  EXPECT_EQ(text,
            "0.000000 0.000000 0.000000 0.000000\n"
            "0.000000 0.000000 0.000000 0.000000\n"
            "-0.000000 0.000000 0.000000 0.000000\n"
            "97.568770 1.000000 1234.500000 0.912346\n");
  const base::Result<F0AsciiContour> back = ParseF0Ascii(text, "x.f0_ascii", kEditorF0Ascii);
  ASSERT_TRUE(back.ok());
  // Lines of zeros are frames, not blank lines, so they do not end the contour under the editor's
  // options.
  ASSERT_EQ(back->frames.size(), 4u);
  // Five decimals survive the six that are written, so this F0 reads back exactly; the strength
  // 0.912345678 comes out as 0.912346 and is not compared.
  EXPECT_EQ(back->frames[3].f0Hz, 97.56877);
}

}  // namespace
}  // namespace formats
