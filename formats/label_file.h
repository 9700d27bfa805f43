// Label files: the segment labels of a recording as plain text. Three header lines
// ("separator ;", "fields 1", "#"), then one line per segment:
//   <end time in seconds> <colour> <label>
// e.g. "0.740000 26 abc_def". The fields are separated by blanks or tabs; the label is one
// word and "#" stands for a pause (an empty label). Lines end at LF, CRLF or CR; UTF-16
// text with its byte-order mark is decoded (text_encoding.h).
//
// The two programs that read label files have always differed; ReadOptions holds each
// difference and Extraction()/Editor() the two sets.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats::label_file {

inline constexpr std::string_view kHeader = "separator ;\nfields 1\n#\n";
inline constexpr int kHeaderLines = 3;
inline constexpr std::string_view kColour = "26";  // the colour the writers give every line
inline constexpr std::string_view kPause = "#";    // the label written for an empty one

// One line of a label file.
struct Entry {
  double timeS = 0.0;  // end of the segment
  std::string colour;  // second field; may be empty
  std::string label;   // third field; may be empty
  // With ReadOptions::boundaries: a field of the line is "sil" (any letter case), "#" or
  // "<P>"...
  bool boundary = false;
  // ... and it may then have no time (hasTime false, timeS 0).
  bool hasTime = true;
  int line = 0;  // line number in the file (1 for the first header line)
};

struct ReadOptions {
  // The time is the number at the start of the line even when text follows it in the same
  // field ("0.5s 26 a" gives 0.5 with colour "s" and label "26"), as scanf reads it; else
  // the first field must be wholly a finite number.
  bool leadingNumber = false;
  // A line with a time but no colour is an entry; else it is skipped.
  bool timeAlone = false;
  // A line is only read up to its first NUL byte and its first maxLineChars characters.
  bool stopAtNul = false;
  std::size_t maxLineChars = std::string_view::npos;
  // Labels keep their first maxLabelChars characters.
  std::size_t maxLabelChars = std::string_view::npos;
  // Lines with a field "sil" (any letter case), "#" or "<P>" mark boundaries
  // (Entry::boundary) and are kept even without a time; "silver" or "a#b" are labels.
  bool boundaries = false;
};

// The extraction program's reading: a line record of 255 characters, labels of at most
// 111, the time as scanf reads it, boundary lines.
ReadOptions Extraction();
// The editor's reading: whole lines, a time and a colour at least, boundaries are labels.
ReadOptions Editor();

struct LabelFile {
  std::vector<Entry> entries;
  // One per line after the header that is neither blank nor an entry:
  // "<name>:<line>: expected <what>, found '<text>'".
  std::vector<std::string> skipped;
};

// Reads the entries after the three header lines, whatever those hold. Never fails: lines
// that cannot be read are skipped and listed. name is only for the messages.
base::Result<LabelFile> Parse(std::string_view text, const std::string& name,
                              const ReadOptions& options);

// Parse of the file at path. Fails only when it cannot be read (base::ReadWholeFile).
base::Result<LabelFile> Read(const std::string& path, const ReadOptions& options);

// One line to write: the end time and the label.
struct Segment {
  double endS = 0.0;
  std::string label;
};

// How the end times are written: "%f" (six decimals), or six decimals where they are
// exact and up to nine (1 ns, far below a sample at any rate) where the time has more, as
// a TextGrid's times may: 0.31 gives "0.310000", 0.123456789 "0.123456789".
enum class TimeDigits { kSix, kAsNeeded };

// A time as the label file writes it.
std::string FormatTime(double timeS, TimeDigits digits);

// The header and one line "<end> 26 <label>" per segment. An empty label is written as
// "#"; blanks, tabs and other white space inside a label become '_' so that it stays one
// word. A non-finite time is written as "nan", "inf" or "-inf".
std::string Format(std::span<const Segment> segments, TimeDigits digits = TimeDigits::kSix);

// Format written to path through a temporary file (base::ReplaceFile): the old file stays
// as it was when writing fails.
base::Status Write(const std::string& path, std::span<const Segment> segments,
                   TimeDigits digits = TimeDigits::kSix);

}  // namespace formats::label_file
