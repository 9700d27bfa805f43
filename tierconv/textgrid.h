// Conversion of one interval tier of a TextGrid (long text, short text or binary, read by
// formats/textgrid.h) into a label file (written by formats/label_file.h).
//
// A label file is plain text: the three header lines "separator ;", "fields 1" and "#",
// then one line per interval, "<end time> 26 <label>", where the label has its blanks
// turned into '_' and "#" stands for an empty label. Times are written with six decimals,
// more (up to nine) where the TextGrid's time has them (label_file::TimeDigits).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tierconv {

// One interval of a tier: start and end in seconds (double precision, as read) and the
// label as it goes into the label file (blanks already turned into '_', may be empty).
struct Interval {
  double xmin = 0.0;
  double xmax = 0.0;
  std::string label;
};

// What was read from a TextGrid for the wanted tier.
struct TierReadResult {
  bool found = false;  // the wanted interval tier's size line was seen
  int announced = 0;   // interval count on that line (0 when not found or not a number)
  std::vector<Interval> intervals;  // complete intervals read, at most `announced`
};

// Reads interval tier `tierNumber` (1-based; point tiers are not counted) of a TextGrid.
// Accepts LF, CRLF and CR line ends, a UTF-8 byte-order mark and UTF-16 text with its
// byte-order mark (as the TextGrid writer uses for non-ASCII labels); labels come out in
// UTF-8. Never fails: a tier that is absent gives found == false, and a file that ends
// early gives the intervals read so far.
TierReadResult ReadIntervalTier(std::istream& in, int tierNumber);

// Label-file path for a TextGrid path: the text after the file name's last '.' becomes
// "lab" when the path contains "TextGrid" anywhere (case-sensitive), else "TextGrid".
// nullopt when the file name has no '.'.
std::optional<std::string> LabelPathFor(std::string_view textGridPath);

// Writes the label-file header and one line per interval.
void WriteLabelFile(std::ostream& out, const std::vector<Interval>& intervals);

// "%f" of a value, independent of the process locale.
std::string FormatFixed6(double value);

enum class ConvertStatus {
  kWritten,           // the label file was written (possibly header only)
  kNoExtension,       // the file name has no '.'; nothing touched
  kOutputIsInput,     // the derived label path names the input itself; nothing touched
  kOutputNotOurs,     // the derived label path holds a TextGrid; nothing touched
  kCannotOpenInput,   // nothing touched
  kCannotWriteOutput  // the old label file, if any, is left as it was
};

struct ConvertResult {
  ConvertStatus status = ConvertStatus::kWritten;
  std::string outputPath;
  TierReadResult tier;
  std::string message;  // a one-line description when status != kWritten
};

// Converts tier `tierNumber` of the TextGrid at `path` into the label file at
// LabelPathFor(path). A label path that is the input by another name (case, links, "./")
// or holds a TextGrid is refused. The label file is written under a temporary name in the
// same folder and renamed over the old one. When `echo` is given, writes the console program's
// lines to it: "in: %s out: %s tier_number: %i", "%i intervals" (when the tier was found) and
// "%f %f %s" per interval.
ConvertResult ConvertTextGrid(const std::string& path, int tierNumber, std::ostream* echo);

// Converts the first interval tier of the TextGrid at `path`, silently. Returns 1 when the
// label file was written, 0 when the path has no '.', the TextGrid cannot be opened or the
// label file cannot be written.
int TextGridToLab(const std::string& path);

}  // namespace tierconv
