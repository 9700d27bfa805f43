#include "formats/praat_pitch.h"

#include <cmath>
#include <limits>

#include "base/files.h"
#include "base/line_scanner.h"
#include "base/number_format.h"
#include "formats/text_encoding.h"

namespace formats::praat_pitch {
namespace {

constexpr std::string_view kBlanks = " \t\v\f";

// The first blank-separated word of text; empty when there is none.
std::string_view FirstWord(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  const std::size_t stop = text.find_first_of(kBlanks, start);
  return text.substr(start, stop == std::string_view::npos ? stop : stop - start);
}

// A word that is wholly one finite number.
bool ParseNumber(std::string_view word, double& value) {
  double v = 0.0;
  if (word.empty() || base::ParseLeadingDouble(word, v) != word.size() || !std::isfinite(v)) {
    return false;
  }
  value = v;
  return true;
}

// The number after the first "=" of a line, through single precision; false also for a
// number beyond the float range.
bool ValueAfterEquals(std::string_view line, float& value) {
  const std::size_t eq = line.find('=');
  double v = 0.0;
  if (eq == std::string_view::npos || !ParseNumber(FirstWord(line.substr(eq + 1)), v) ||
      std::fabs(v) > std::numeric_limits<float>::max()) {
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

// Finds the first line holding key; false when there is none. valueOk tells whether a
// number follows the key.
bool FindHeaderValue(const std::vector<std::string_view>& lines, std::string_view key,
                     std::size_t& at, double& value, bool& valueOk) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t k = lines[i].find(key);
    if (k == std::string_view::npos) continue;
    at = i;
    valueOk = ParseNumber(FirstWord(lines[i].substr(k + key.size())), value);
    return true;
  }
  return false;
}

base::Status BadData(std::string message) {
  return base::Error(base::ErrorKind::kBadData, std::move(message));
}

}  // namespace

base::Result<Pitch> Parse(std::string_view bytes, const std::string& name) {
  std::string decoded;
  std::vector<std::string_view> lines;
  {
    base::LineScanner scanner(DecodedText(bytes, decoded));
    std::string_view line;
    while (scanner.Next(line)) lines.push_back(line);
  }

  std::size_t nxLine = 0, x1Line = 0;
  double nx = 0.0, x1 = 0.0;
  bool ok = false;
  if (!FindHeaderValue(lines, "nx = ", nxLine, nx, ok) || !ok || nx < 0 || nx != std::floor(nx)) {
    return BadData(name + ": not a Pitch file (no frame count \"nx = \")");
  }
  // Every frame takes seven lines: a larger count cannot be read (nor held in an integer).
  if (nx > static_cast<double>(lines.size())) {
    return BadData(name + ": the file ends before its " + base::FormatFixed(nx, 0) + " frames");
  }
  Pitch pitch;
  if (FindHeaderValue(lines, "x1 = ", x1Line, x1, ok)) {
    if (!ok || x1 < 0.0 || x1 > kMaxFirstFrameS) {
      return BadData(name + ": first frame time x1 out of range");
    }
    pitch.x1S = x1;
  }

  const long long frames = static_cast<long long>(nx);
  pitch.frames.reserve(static_cast<std::size_t>(frames));
  std::size_t i = nxLine + 1;
  for (long long k = 1; k <= frames; ++k) {
    const std::string header = "frames [" + std::to_string(k) + "]:";
    const std::string oldHeader = "frame [" + std::to_string(k) + "]:";
    while (i < lines.size() && lines[i].find(header) == std::string_view::npos &&
           lines[i].find(oldHeader) == std::string_view::npos) {
      ++i;
    }
    // The frame's intensity line, then after the candidate count and the two candidate
    // headers, the first candidate's frequency and strength.
    if (i + 6 >= lines.size()) {
      return BadData(name + ": the file ends before frame " + std::to_string(k) + " of " +
                     std::to_string(frames));
    }
    Frame frame;
    if (!ValueAfterEquals(lines[i + 1], frame.intensity) ||
        !ValueAfterEquals(lines[i + 5], frame.frequencyHz) ||
        !ValueAfterEquals(lines[i + 6], frame.strength)) {
      return BadData(name + ":" + std::to_string(i + 2) + ": frame " + std::to_string(k) +
                     " is not in the Pitch layout");
    }
    pitch.frames.push_back(frame);
    i += 7;
  }
  return pitch;
}

base::Result<Pitch> Read(const std::string& path) {
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return Parse(*text, path);
}

}  // namespace formats::praat_pitch
