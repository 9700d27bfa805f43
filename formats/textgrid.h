// Reader of one interval tier of a TextGrid in the long text format:
//   intervals: size = 2
//   intervals [1]:
//       xmin = 0
//       xmax = 0.31
//       text = "a label"
// The tier's size line is found by its text "intervals: size ="; each interval then takes
// the next four lines (header, xmin, xmax, text). Lines end at LF, CRLF or CR; UTF-16 text
// with its byte-order mark is decoded (text_encoding.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats::textgrid {

// One interval: start and end in seconds (single precision, as read) and its text.
struct Interval {
  float xminS = 0.0f;
  float xmaxS = 0.0f;
  std::string text;  // from the first double quote of the text line to the next one
};

struct IntervalTier {
  bool found = false;               // the wanted tier's size line was seen
  int announced = 0;                // the count on that line, clamped to the int range; 0 when none
  std::vector<Interval> intervals;  // complete intervals, at most `announced`
  // What was not as announced, "<name>: ..." or "<name>:<line>: ..."; empty when all was.
  std::vector<std::string> warnings;
};

// Reads interval tier tierNumber (1-based; point tiers are not counted) of the text.
// Lenient, as the label conversion has always been: a time that is no number keeps the
// interval's previous value, a text line without quotes the previous text; a missing tier
// gives found == false and a file that ends early the intervals read so far. Each of these
// adds a warning. Never fails; name is only for the warnings.
base::Result<IntervalTier> Parse(std::string_view text, const std::string& name, int tierNumber);

// Parse of the file at path. Fails only when it cannot be read (base::ReadWholeFile).
base::Result<IntervalTier> Read(const std::string& path, int tierNumber);

}  // namespace formats::textgrid
