#include "formats/textgrid.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "base/files.h"
#include "base/line_scanner.h"
#include "formats/praat_values.h"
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

// Times beyond single precision's range, which the label files have always been read in,
// are no times of a recording.
constexpr double kLargestTimeS = 3.4028234663852886e38;

// Leading number of a token; false (and value as it was) when there is none or it lies
// beyond kLargestTimeS.
bool ParseSeconds(std::string_view token, double& value) {
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first == '+') ++first;
  double parsed = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
  if (ec != std::errc() || ptr == first || std::fabs(parsed) > kLargestTimeS) return false;
  value = parsed;
  return true;
}

// Appends line from `from` up to the closing double quote to text, a doubled quote read as
// one. True when the closing quote was found.
bool ScanQuoted(std::string_view line, std::size_t from, std::string& text) {
  for (;;) {
    const std::size_t quote = line.find('"', from);
    if (quote == std::string_view::npos) {
      text += line.substr(from);
      return false;
    }
    text += line.substr(from, quote - from);
    if (quote + 1 == line.size() || line[quote + 1] != '"') return true;
    text += '"';
    from = quote + 2;
  }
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

// The short text form: the first line after the class line that is not blank starts with
// a number (the long form has "xmin = " there).
bool IsShortText(std::string_view text) {
  base::LineScanner lines(text);
  std::string_view line;
  bool afterClass = false;
  for (int n = 0; n < 8 && lines.Next(line); ++n) {
    if (!afterClass) {
      afterClass = line.find("Object class") != std::string_view::npos;
      continue;
    }
    const std::string_view first = Token(line, 0);
    if (first.empty()) continue;
    double number = 0.0;
    return ParseSeconds(first, number);
  }
  return false;
}

int ClampedCount(long long n) {
  return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

// The short text and binary forms: the TextGrid's values in order (praat_values.h).
IntervalTier ParseValues(praat_values::Values& in, const std::string& name, int tierNumber) {
  IntervalTier tier;
  const auto warn = [&](const std::string& what) { tier.warnings.push_back(name + ": " + what); };
  double xmin = 0.0, xmax = 0.0;
  bool exists = false;
  long long tiers = 0;
  if (!in.Real(xmin) || !in.Real(xmax) || !in.Flag(exists) || (exists && !in.Integer(tiers, 4))) {
    warn("the TextGrid's header is cut short or not in its layout");
    return tier;
  }
  int counter = 1;
  for (long long t = 1; exists && t <= tiers; ++t) {
    std::string className, tierName;
    long long count = 0;
    if (!in.Name(className) || !in.Text(tierName) || !in.Real(xmin) || !in.Real(xmax) ||
        !in.Integer(count, 4)) {
      warn("the file ends in the header of tier " + std::to_string(t) + " of " +
           std::to_string(tiers));
      return tier;
    }
    const bool intervals = className == "IntervalTier";
    if (!intervals && className != "TextTier") {
      warn("tier " + std::to_string(t) + " is of the unknown class " +
           base::QuoteForMessage(className));
      return tier;
    }
    const bool wanted = intervals && counter == tierNumber;
    if (wanted) {
      tier.found = true;
      tier.announced = ClampedCount(count);
      if (count < 0) {
        warn("expected an interval count, found " + std::to_string(count));
        return tier;
      }
    }
    for (long long i = 1; i <= count; ++i) {
      Interval iv;
      const bool read = intervals ? in.Real(iv.xminS) && in.Real(iv.xmaxS) && in.Text(iv.text)
                                  : in.Real(iv.xminS) && in.Text(iv.text);
      if (!read) {
        warn("the file ends in " + std::string(intervals ? "interval " : "point ") +
             std::to_string(i) + " of " + std::to_string(count) + " of tier " + std::to_string(t));
        return tier;
      }
      if (wanted) tier.intervals.push_back(std::move(iv));
    }
    if (wanted) return tier;
    if (intervals) ++counter;
  }
  warn("no interval tier " + std::to_string(tierNumber));
  return tier;
}

}  // namespace

base::Result<IntervalTier> Parse(std::string_view bytes, const std::string& name, int tierNumber) {
  std::string decoded;
  const std::string_view content = DecodedText(bytes, decoded);
  if (bytes.starts_with("ooBinaryFile") || IsShortText(content)) {
    std::string className;
    std::optional<praat_values::Values> values = praat_values::Values::Open(bytes, className);
    if (values && className == "TextGrid") return ParseValues(*values, name, tierNumber);
  }
  IntervalTier tier;
  base::LineScanner lines(content);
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
  double xmin = 0.0;
  double xmax = 0.0;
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

bool IsTextGrid(std::string_view bytes) {
  std::string className;
  // The file type and the class come first.
  return praat_values::Values::Open(bytes.substr(0, 4096), className).has_value() &&
         className == "TextGrid";
}

base::Result<IntervalTier> Read(const std::string& path, int tierNumber) {
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return Parse(*text, path, tierNumber);
}

}  // namespace formats::textgrid
