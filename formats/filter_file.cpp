/*
 * Reads filter coefficients out of loosely laid out text. ParseFilterFile moves a single
 * LineScanner forward through three stages: the search for the marker, the order on the line right
 * after it, and the pairs of label and coefficient lines. Each stage starts where the one before
 * stopped, so the sequence of Next calls is what follows the format. The first item that is
 * missing or out of range ends the parse with an error, and no partial filter is returned.
 */
#include "formats/filter_file.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "base/files.h"
#include "base/line_scanner.h"

namespace formats {
namespace {

base::Status Bad(const std::string& name, const std::string& why) {
  return base::Error(base::ErrorKind::kBadData, name + ": " + why, why);
}

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && base::IsBlankChar(text[i])) ++i;
  return text.substr(i);
}

// The integer at the start of line (after blanks): its digits, with the sign, and
// whether they fit a long long.
bool LeadingInt(std::string_view line, std::string_view& digits, long long& value, bool& fits) {
  line = SkipBlanks(line);
  std::size_t end = 0;
  if (end < line.size() && (line[end] == '+' || line[end] == '-')) ++end;
  const std::size_t first = end;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end == first) return false;
  digits = line.substr(0, end);
  // std::from_chars takes a minus but no plus, so the plus is stepped over here; digits keeps it
  // for the messages.
  const std::size_t from = line[0] == '+' ? 1 : 0;
  const auto r = std::from_chars(line.data() + from, line.data() + end, value);
  // A number too long for long long still counts as found, so the caller reports it as out of
  // range rather than missing.
  fits = r.ec == std::errc();
  return true;
}

}  // namespace

base::Result<FilterFile> ParseFilterFile(std::string_view text, const std::string& name,
                                         int maxOrder, int* order) {
  if (order != nullptr) *order = 0;
  base::LineScanner lines(text);
  std::string_view line;
  bool marker = false;
  while (lines.Next(line)) {
    if (line.find(kFilterMarker) != std::string_view::npos) {
      marker = true;
      break;
    }
  }
  if (!marker) return Bad(name, "no line \"ORDER OF ZERO FACTOR\"");
  std::string_view digits;
  long long n = 0;
  bool fits = false;
  if (!lines.Next(line) || !LeadingInt(line, digits, n, fits)) {
    return Bad(name, "no filter order after \"ORDER OF ZERO FACTOR\"");
  }
  if (!fits || n < 1 || n > maxOrder) {
    return Bad(name, "filter order " + std::string(digits) + " is not between 1 and " +
                         std::to_string(maxOrder));
  }
  if (order != nullptr) *order = static_cast<int>(n);
  FilterFile filter;
  filter.coefficients.reserve(static_cast<std::size_t>(n));
  for (long long c = 0; c < n; ++c) {
    std::string_view label;
    double value = 0.0;
    std::size_t used = 0;
    // The label is read and dropped. If either line is missing, used stays 0 and the check below
    // refuses the coefficient.
    if (lines.Next(label) && lines.Next(line)) used = base::ParseLeadingDouble(line, value);
    if (used == 0 || !std::isfinite(value) || std::fabs(value) > FLT_MAX) {
      return Bad(name, "coefficient " + std::to_string(c + 1) + " of " + std::to_string(n) +
                           " is missing");
    }
    // The value strtof gives, not a rounded double.
    float f = 0.0f;
    // Blanks before the number are cut off so that ParseFloat gets the number alone. The FLT_MAX
    // check above keeps the fallback cast in range.
    const std::string_view number = SkipBlanks(line.substr(0, used));
    filter.coefficients.push_back(base::ParseFloat(number, f) ? f : static_cast<float>(value));
  }
  return filter;
}

base::Result<FilterFile> ReadFilterFile(const std::string& path, int maxOrder, int* order) {
  if (order != nullptr) *order = 0;
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return ParseFilterFile(*text, path, maxOrder, order);
}

}  // namespace formats
