/*
 * Turns contour text into frames and frames back into text. ParseF0Ascii walks the lines, cuts up
 * to four tokens from each, sorts them with ParseValue and notes irregular lines in the contour
 * instead of failing on them; its one error is the frame limit. Formatting runs the other way
 * through AppendF0AsciiLine, and the two file functions wrap these text functions.
 */
#include "formats/f0_ascii.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/files.h"
#include "base/line_scanner.h"
#include "base/number_format.h"

namespace formats {
namespace {

enum class Value { kNumber, kNotFinite, kNoNumber };

// A whole token read as strtod would read it in the C locale (no hex): "nan", "inf" and
// numbers beyond the range of the values are numbers that are not finite.
Value ParseValue(std::string_view token, bool single, double& value) {
  double v = 0.0;
  if (base::ParseLeadingDouble(token, v) != token.size()) return Value::kNoNumber;
  // 1e39 is finite as a double but above FLT_MAX, so it is a number in double precision and
  // kNotFinite in single precision.
  if (!std::isfinite(v) || (single && std::fabs(v) > FLT_MAX)) return Value::kNotFinite;
  float f = 0.0f;
  // In single precision the value is the one strtof gives, not a rounded double.
  if (single) v = base::ParseFloat(token, f) ? f : static_cast<float>(v);
  value = v;
  return Value::kNumber;
}

}  // namespace

base::Result<F0AsciiContour> ParseF0Ascii(std::string_view text, const std::string& name,
                                          const F0AsciiOptions& options) {
  F0AsciiContour contour;
  base::LineScanner lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    if (options.stopAtBlankLine && base::Trim(line).empty()) break;
    // Tested before the frame is added, so exactly maxFrames frames pass and the next line is
    // refused. The blank-line stop comes first, so a blank line after the last allowed frame still
    // ends the contour normally.
    if (contour.frames.size() == options.maxFrames) {
      return base::Error(base::ErrorKind::kTooLarge,
                         name + " has more than " + std::to_string(options.maxFrames) + " frames");
    }
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    bool notFinite = false;
    bool f0Read = false;
    std::string_view rest = line;
    for (int k = 0; k < 4; ++k) {
      const std::string_view token = base::CutToken(rest);
      if (token.empty()) break;
      double value = 0.0;
      const Value read = ParseValue(token, options.singlePrecision, value);
      if (read == Value::kNoNumber) break;
      if (read == Value::kNotFinite) {
        notFinite = true;
        // The column keeps its 0 and reading goes on, unlike the break for a token that is no
        // number: "120 nan 5 1" gives 120, 0, 5, 1, but "120 x 5 1" gives 120, 0, 0, 0.
        continue;
      }
      v[k] = value;
      if (k == 0) f0Read = true;
    }
    // An F0 written as 0 stays read and is not counted below; -5 becomes 0 and is counted.
    if (v[0] < 0.0) {
      v[0] = 0.0;
      f0Read = false;
    }
    if (!f0Read) ++contour.framesWithoutF0;
    if (notFinite && contour.firstNotFiniteLine == 0) {
      contour.firstNotFiniteLine = lines.LineNumber();
    }
    contour.frames.push_back(F0AsciiFrame{v[0], v[1], v[2], v[3]});
  }
  return contour;
}

base::Result<F0AsciiContour> ReadF0Ascii(const std::string& path, const F0AsciiOptions& options) {
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return ParseF0Ascii(*text, path, options);
}

void AppendF0AsciiLine(std::string& out, const F0AsciiFrame& frame) {
  out += base::FormatFixed(frame.f0Hz, 6);
  out += ' ';
  out += base::FormatFixed(frame.voicing, 6);
  out += ' ';
  out += base::FormatFixed(frame.intensity, 6);
  out += ' ';
  out += base::FormatFixed(frame.strength, 6);
  out += '\n';
}

std::string FormatF0Ascii(std::span<const F0AsciiFrame> frames) {
  std::string out;
  std::string last;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const F0AsciiFrame& f = frames[k];
    // Compares bits, so 0.0 and -0.0 differ and are formatted separately; equal bits give equal
    // text, which makes reusing the last line exact.
    const bool same = k > 0 && std::memcmp(&f, &frames[k - 1], sizeof f) == 0;
    if (!same) {
      last.clear();
      AppendF0AsciiLine(last, f);
    }
    out += last;
  }
  return out;
}

base::Status WriteF0Ascii(const std::string& path, std::span<const F0AsciiFrame> frames) {
  return base::ReplaceFile(path, FormatF0Ascii(frames));
}

}  // namespace formats
