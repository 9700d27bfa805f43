// The f0_ascii contour: one line per 10 ms frame, "F0 voicing intensity strength" (F0 in
// Hz, 0 when unvoiced; the voicing flag 1 or 0; the frame intensity; the voicing strength).
//
// Read under the same rules by the extraction and the editor:
// - lines end at LF, CRLF or a lone CR; line k (from 0) is frame k;
// - the numbers are the first four white-space separated tokens of a line, read whole
//   (locale-free, no hex); a token that is no number ends the line's numbers, and the
//   numbers missing then are 0; text after the fourth number is not read;
// - "nan", "inf" and numbers beyond the range of the values (double; single precision
//   when asked) are not finite: they are taken as 0 and the line is noted;
// - a negative F0 is taken as 0 (unvoiced);
// - beyond maxFrames lines the file is refused.
// Where the callers differ, deliberately (F0AsciiOptions): the extraction reads every line
// (a blank line is a frame of zeros), the editor stops at the first blank line; the
// extraction reads in single precision and takes at most kMaxF0AsciiFrames frames.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats {

// Longest contour a run of the extraction takes: about 2.8 hours of frames.
inline constexpr std::size_t kMaxF0AsciiFrames = 1000000;

struct F0AsciiFrame {
  double f0Hz = 0.0;
  double voicing = 0.0;
  double intensity = 0.0;
  double strength = 0.0;
};

struct F0AsciiContour {
  std::vector<F0AsciiFrame> frames;
  int firstNotFiniteLine = 0;  // first line with a number that is not finite; 0: none
  int framesWithoutF0 = 0;     // lines whose F0 is no number, not finite or negative
};

struct F0AsciiOptions {
  bool stopAtBlankLine = false;  // the contour ends at the first blank line
  bool singlePrecision = false;  // values as float: beyond its range they are not finite
  std::size_t maxFrames = kMaxF0AsciiFrames;
};

// The extraction's and the editor's options.
inline constexpr F0AsciiOptions kExtractionF0Ascii{false, true, kMaxF0AsciiFrames};
// Ten million frames are more than a day at 10 ms, the longest a Pitch conversion writes.
inline constexpr F0AsciiOptions kEditorF0Ascii{true, false, 10000000};

// Parses an f0_ascii text; name is only for messages. Error: "<name> has more than <max>
// frames" (kTooLarge).
base::Result<F0AsciiContour> ParseF0Ascii(std::string_view text, const std::string& name,
                                          const F0AsciiOptions& options);

// ParseF0Ascii on the file at path (base::ReadWholeFile's errors when it cannot be read).
base::Result<F0AsciiContour> ReadF0Ascii(const std::string& path, const F0AsciiOptions& options);

// Appends the line of one frame, "%f %f %f %f\n" with a point whatever the locale.
void AppendF0AsciiLine(std::string& out, const F0AsciiFrame& frame);

// The lines of all frames. Runs of equal frames (the unvoiced lines before a late first
// frame) cost a copy per line.
std::string FormatF0Ascii(std::span<const F0AsciiFrame> frames);

// Writes FormatF0Ascii's text to path through a temporary file (base::ReplaceFile).
base::Status WriteF0Ascii(const std::string& path, std::span<const F0AsciiFrame> frames);

}  // namespace formats
