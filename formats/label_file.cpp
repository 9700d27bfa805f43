/*
 * Converts label text to entries and segments to label text. Parse decodes the bytes, passes over
 * the header and treats each further line in a fixed order: cut it to the limits, drop it if
 * blank, look for a pause marker, then take time, colour and label, with a shared position moving
 * from field to field. ReadOptions switches the steps that differ between the callers. Format
 * builds the complete text before Write hands it to base::ReplaceFile.
 */
#include "formats/label_file.h"

#include <cmath>

#include "base/files.h"
#include "base/line_scanner.h"
#include "base/number_format.h"
#include "formats/text_encoding.h"

namespace formats::label_file {
namespace {

constexpr std::string_view kFieldBlanks = " \t\v\f";

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(kFieldBlanks) == std::string_view::npos;
}

std::string_view NextField(std::string_view line, std::size_t& pos);

bool IsPauseToken(std::string_view field) {
  if (field == "#" || field == "<P>") return true;
  if (field.size() != 3) return false;
  // Folds ASCII letters only, without the locale: 'S' is 83, and 83 + 32 is 's'.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(field[0]) == 's' && lower(field[1]) == 'i' && lower(field[2]) == 'l';
}

// A pause marker is a whole field: "sil" (in any letter case), "#" or "<P>"; a word that
// merely holds those letters ("silver", "fossil") is a label.
bool IsBoundaryLine(std::string_view line) {
  std::size_t pos = 0;
  for (std::string_view field = NextField(line, pos); !field.empty();
       field = NextField(line, pos)) {
    if (IsPauseToken(field)) return true;
  }
  return false;
}

// The next blank-separated field of line from pos on; empty at the end of the line.
std::string_view NextField(std::string_view line, std::size_t& pos) {
  const std::size_t start = line.find_first_not_of(kFieldBlanks, pos);
  if (start == std::string_view::npos) {
    // Leaves pos at the end, so further calls return empty fields too; Parse relies on this when
    // it asks for a label after a missing colour.
    pos = line.size();
    return {};
  }
  std::size_t stop = line.find_first_of(kFieldBlanks, start);
  if (stop == std::string_view::npos) stop = line.size();
  pos = stop;
  return line.substr(start, stop - start);
}

// The time at the start of line; pos is set after it. False when there is none.
bool ReadTime(std::string_view line, const ReadOptions& options, double& timeS, std::size_t& pos) {
  if (options.leadingNumber) {
    pos = base::ParseLeadingDouble(line, timeS);
    return pos > 0;
  }
  pos = 0;
  const std::string_view field = NextField(line, pos);
  double value = 0.0;
  if (field.empty() || base::ParseLeadingDouble(field, value) != field.size() ||
      !std::isfinite(value)) {
    return false;
  }
  timeS = value;
  return true;
}

}  // namespace

ReadOptions Extraction() {
  ReadOptions options;
  options.leadingNumber = true;
  options.timeAlone = true;
  options.stopAtNul = true;
  options.maxLineChars = 255;
  options.maxLabelChars = 111;
  options.boundaries = true;
  return options;
}

// The defaults of ReadOptions are the editor's set, so changing a default there changes this
// reading as well.
ReadOptions Editor() { return ReadOptions{}; }

base::Result<LabelFile> Parse(std::string_view bytes, const std::string& name,
                              const ReadOptions& options) {
  LabelFile file;
  // Declared before the scanner because the scanned text may lie in it; it has to live as long as
  // the loop.
  std::string decoded;
  base::LineScanner lines(DecodedText(bytes, decoded));
  std::string_view line;
  while (lines.Next(line)) {
    if (lines.LineNumber() <= kHeaderLines) continue;
    // Without a NUL, find gives npos and the line stays whole. The cuts come before the blank
    // test, so a line that begins with a NUL is dropped as blank and not listed as skipped.
    if (options.stopAtNul) line = line.substr(0, line.find('\0'));
    line = line.substr(0, options.maxLineChars);
    if (IsBlankLine(line)) continue;
    // Only records the message; the caller must still continue to the next line.
    const auto skip = [&](const std::string& expected, std::string_view found) {
      file.skipped.push_back(name + ":" + std::to_string(lines.LineNumber()) + ": expected " +
                             expected + ", found " + base::QuoteForMessage(found));
    };

    Entry entry;
    entry.line = lines.LineNumber();
    // Settled before the time is read, because it decides whether a missing time is accepted.
    entry.boundary = options.boundaries && IsBoundaryLine(line);
    std::size_t pos = 0;
    if (!ReadTime(line, options, entry.timeS, pos)) {
      if (!entry.boundary) {
        // A fresh position, since ReadTime may have moved pos past the field the message has to
        // quote.
        std::size_t first = 0;
        skip("a time", NextField(line, first));
        continue;
      }
      // A boundary without a time has no fields either.
      entry.hasTime = false;
      entry.timeS = 0.0;
      file.entries.push_back(std::move(entry));
      continue;
    }
    // On a boundary line the marker itself can land here: "0.74 #" gives the colour "#" and an
    // empty label.
    entry.colour = NextField(line, pos);
    if (entry.colour.empty() && !options.timeAlone && !entry.boundary) {
      skip("a colour after the time", "");
      continue;
    }
    entry.label = NextField(line, pos).substr(0, options.maxLabelChars);
    file.entries.push_back(std::move(entry));
  }
  return file;
}

base::Result<LabelFile> Read(const std::string& path, const ReadOptions& options) {
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return Parse(*text, path, options);
}

std::string FormatTime(double timeS, TimeDigits digits) {
  constexpr int kMostDecimals = 9;
  if (digits == TimeDigits::kSix || !std::isfinite(timeS)) return base::FormatFixed(timeS, 6);
  std::string text = base::FormatFixed(timeS, kMostDecimals);
  // Trailing zeros beyond the sixth decimal say nothing.
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text;
  // The point and six decimals always stay: "0.310000000" shrinks to "0.310000", while
  // "0.123456700" stops at "0.1234567".
  std::size_t keep = text.size();
  while (keep > point + 7 && text[keep - 1] == '0') --keep;
  text.resize(keep);
  return text;
}

std::string Format(std::span<const Segment> segments, TimeDigits digits) {
  std::string out(kHeader);
  for (const Segment& s : segments) {
    out += FormatTime(s.endS, digits);
    out += ' ';
    out += kColour;
    out += ' ';
    // Only a label without characters becomes a pause; a single blank is written as "_".
    if (s.label.empty()) {
      out += kPause;
    } else {
      for (char ch : s.label) out += base::IsBlankChar(ch) ? '_' : ch;
    }
    out += '\n';
  }
  return out;
}

base::Status Write(const std::string& path, std::span<const Segment> segments, TimeDigits digits) {
  return base::ReplaceFile(path, Format(segments, digits));
}

}  // namespace formats::label_file
