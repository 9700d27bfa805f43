// Reader of one interval tier of a TextGrid, in any of the three forms Praat writes.
// Long text:
//   intervals: size = 2
//   intervals [1]:
//       xmin = 0
//       xmax = 0.31
//       text = "a label"
// The tier's size line is found by its text "intervals: size ="; each interval then takes
// the next four lines (header, xmin, xmax, text). A text may span lines; a doubled quote
// inside it stands for one quote.
// Short text (no "intervals: size =" line; after the "ooTextFile" and "TextGrid" strings
// the bare values in order: xmin, xmax, <exists>, the tier count, then per tier its class,
// name, xmin, xmax, count and per interval xmin, xmax, text, per point time, mark).
// Binary ("ooBinaryFile", the same values big endian: doubles, 32-bit counts, strings of a
// 16-bit length and 8-bit characters or, after the length 0xFFFF, of a 16-bit count of
// UTF-16 units).
// Text lines end at LF, CRLF or CR; UTF-16 text with its byte-order mark is decoded
// (text_encoding.h). Point tiers are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats::textgrid {

// One interval: start and end in seconds (double precision, as read) and its text.
struct Interval {
  double xminS = 0.0;
  double xmaxS = 0.0;
  std::string text;  // between the quotes, doubled quotes read as one, in UTF-8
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
// gives found == false and a file that ends early (or, in the short and binary forms,
// holds something else where a value belongs) the intervals read so far. Each of these
// adds a warning. Never fails; name is only for the warnings.
base::Result<IntervalTier> Parse(std::string_view text, const std::string& name, int tierNumber);

// True when bytes open as a TextGrid file in one of its forms (the file type and class).
bool IsTextGrid(std::string_view bytes);

// Parse of the file at path. Fails only when it cannot be read (base::ReadWholeFile).
base::Result<IntervalTier> Read(const std::string& path, int tierNumber);

}  // namespace formats::textgrid
