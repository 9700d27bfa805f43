#include "formats/textgrid.h"

#include <charconv>
#include <climits>

#include "base/files.h"
#include "base/line_scanner.h"
#include "formats/text_encoding.h"

namespace formats::textgrid {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The n-th (0-based) blank-separated token of a line; empty when there is none.
std::string_view Token(std::string_view line, int n) {
  std::size_t pos = 0;
  for (int i = 0;; ++i) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size()) return {};
    std::size_t end = pos;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (i == n) return line.substr(pos, end - pos);
    pos = end;
  }
}

// Leading decimal integer of a token, clamped to the int range; 0 (and ok false) when there
// is none.
int ParseCount(std::string_view token, bool& ok) {
  ok = false;
  long long value = 0;
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    ok = true;
    return (first != last && *first == '-') ? INT_MIN : INT_MAX;
  }
  if (ec != std::errc() || ptr == first) return 0;
  ok = true;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Leading number of a token in single precision; false (and value as it was) when there is
// none.
bool ParseSeconds(std::string_view token, float& value) {
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  float parsed = 0.0f;
  const auto [ptr, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
  if (ec != std::errc() || ptr == first) return false;
  value = parsed;
  return true;
}

// Appends line from `from` up to the next double quote to text. True when the quote was
// found.
bool ScanQuoted(std::string_view line, std::size_t from, std::string& text) {
  const std::size_t close = line.find('"', from);
  text +=
      line.substr(from, close == std::string_view::npos ? std::string_view::npos : close - from);
  return close != std::string_view::npos;
}

// The quoted text that starts on line; a text that is not closed there goes on over the
// following lines (joined by newlines) until its closing quote or the end of the file.
// False when the line holds no double quote.
bool ExtractText(std::string_view line, base::LineScanner& lines, std::string& text) {
  const std::size_t open = line.find('"');
  if (open == std::string_view::npos) return false;
  text.clear();
  if (ScanQuoted(line, open + 1, text)) return true;
  std::string_view next;
  while (lines.Next(next)) {
    text += '\n';
    if (ScanQuoted(next, 0, text)) break;
  }
  return true;
}

}  // namespace

base::Result<IntervalTier> Parse(std::string_view bytes, const std::string& name, int tierNumber) {
  IntervalTier tier;
  std::string decoded;
  base::LineScanner lines(DecodedText(bytes, decoded));
  std::string_view line;
  int counter = 1;
  while (lines.Next(line)) {
    if (line.find("intervals: size =") == std::string_view::npos) continue;
    if (counter == tierNumber) {
      tier.found = true;
      bool ok = false;
      tier.announced = ParseCount(Token(line, 3), ok);
      if (!ok || tier.announced < 0) {
        tier.warnings.push_back(name + ":" + std::to_string(lines.LineNumber()) +
                                ": expected an interval count, found " +
                                base::QuoteForMessage(Token(line, 3)));
      }
      break;
    }
    ++counter;
  }
  if (!tier.found) {
    tier.warnings.push_back(name + ": no interval tier " + std::to_string(tierNumber));
    return tier;
  }

  std::string text;
  float xmin = 0.0f;
  float xmax = 0.0f;
  for (int i = 0; i < tier.announced; ++i) {
    std::string_view header, minLine, maxLine, textLine;
    if (!lines.Next(header) || !lines.Next(minLine) || !lines.Next(maxLine) ||
        !lines.Next(textLine)) {
      tier.warnings.push_back(name + ":" + std::to_string(lines.LineNumber()) +
                              ": the file ends in interval " + std::to_string(i + 1) + " of " +
                              std::to_string(tier.announced));
      break;
    }
    const int first = lines.LineNumber() - 3;
    const auto warn = [&](int line, const std::string& what) {
      tier.warnings.push_back(name + ":" + std::to_string(line) + ": interval " +
                              std::to_string(i + 1) + ": " + what);
    };
    if (!ParseSeconds(Token(minLine, 2), xmin)) warn(first + 1, "xmin is no number");
    if (!ParseSeconds(Token(maxLine, 2), xmax)) warn(first + 2, "xmax is no number");
    if (!ExtractText(textLine, lines, text)) warn(first + 3, "the text has no quotes");
    tier.intervals.push_back({xmin, xmax, text});
  }
  return tier;
}

base::Result<IntervalTier> Read(const std::string& path, int tierNumber) {
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return Parse(*text, path, tierNumber);
}

}  // namespace formats::textgrid
