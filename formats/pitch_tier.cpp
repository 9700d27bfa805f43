/*
 * Converts between PitchTier files and points in memory, and samples such points into 10 ms
 * contour lines. Parse checks the header, then the count against the size of the input, and only
 * then reserves memory and reads the points, refusing times that go backwards. F0AsciiFramesOf
 * relies on that order of times, since it walks the points once alongside the lines. Format writes
 * the points as given, and Write passes its text on to replace the file.
 */
#include "formats/pitch_tier.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/files.h"
#include "base/number_format.h"
#include "formats/praat_values.h"

namespace formats::pitch_tier {
namespace {

constexpr int kDecimals = 16;
constexpr double kLineStepS = 0.01;
// The longest domain converted: a day of 10 ms lines, far beyond any recording.
constexpr double kLongestS = 86400.0;

base::Status BadData(std::string message) {
  return base::Error(base::ErrorKind::kBadData, std::move(message));
}

}  // namespace

base::Result<PitchTier> Parse(std::string_view bytes, const std::string& name) {
  std::string className;
  std::optional<praat_values::Values> in = praat_values::Values::Open(bytes, className);
  if (!in || className != "PitchTier") return BadData(name + ": not a PitchTier file");
  PitchTier tier;
  long long count = 0;
  // The calls must stay in file order, as each one takes the next value of the input.
  if (!in->Real(tier.xminS) || !in->Real(tier.xmaxS) || !in->Integer(count, 4) ||
      !std::isfinite(tier.xminS) || !std::isfinite(tier.xmaxS) || count < 0) {
    return BadData(name + ": the PitchTier's header is cut short or not numbers");
  }
  if (tier.xmaxS > kLongestS) {
    return BadData(name + ": the PitchTier's domain ends after " + base::FormatFixed(kLongestS, 0) +
                   " s");
  }
  // Every point takes at least 16 bytes in the binary form and four in the text forms.
  if (static_cast<unsigned long long>(count) > bytes.size() / 4) {
    return BadData(name + ": the file ends before its " + std::to_string(count) + " points");
  }
  // The check above bounds this reservation by the input: 100 bytes allow at most 25 points.
  tier.points.reserve(static_cast<std::size_t>(count));
  for (long long k = 1; k <= count; ++k) {
    Point p;
    if (!in->Real(p.timeS) || !in->Real(p.valueHz)) {
      return BadData(name + ": the file ends before point " + std::to_string(k) + " of " +
                     std::to_string(count));
    }
    if (!std::isfinite(p.timeS) || !std::isfinite(p.valueHz)) {
      return BadData(name + ": point " + std::to_string(k) + " is not a number");
    }
    // Equal times pass, so two points may mark a jump at one instant.
    if (!tier.points.empty() && p.timeS < tier.points.back().timeS) {
      return BadData(name + ": point " + std::to_string(k) + " lies before the one before it");
    }
    tier.points.push_back(p);
  }
  return tier;
}

base::Result<PitchTier> Read(const std::string& path) {
  base::Result<std::string> bytes = base::ReadWholeFile(path);
  if (!bytes.ok()) return bytes.status();
  return Parse(*bytes, path);
}

std::vector<F0AsciiFrame> F0AsciiFramesOf(const PitchTier& tier) {
  std::vector<F0AsciiFrame> lines;
  const double endS = std::max(tier.xmaxS, 0.0);
  // Also true for a NaN, which std::max passes on when it is the first argument.
  if (!(endS <= kLongestS)) return lines;
  // The small term makes up for division error: 0.29 / 0.01 comes out just below 29, and without
  // it the line at 0.29 s would be lost. With it there are 30 lines, 0 to 29.
  const long long count = static_cast<long long>(std::floor(endS / kLineStepS + 1e-9)) + 1;
  lines.resize(static_cast<std::size_t>(count));
  const std::vector<Point>& p = tier.points;
  // Only moves forward, because line times and point times both ascend. p[next - 1] is then the
  // last point at or before the line.
  std::size_t next = 0;  // the first point after the line's time
  for (long long k = 0; k < count && !p.empty(); ++k) {
    const double t = static_cast<double>(k) * kLineStepS;
    while (next < p.size() && p[next].timeS <= t) ++next;
    double f0 = 0.0;
    if (next > 0 && next < p.size() && p[next].timeS - p[next - 1].timeS <= kMaxVoicedGapS) {
      const Point& a = p[next - 1];
      const Point& b = p[next];
      // With 100 Hz at 0.10 s and 110 Hz at 0.12 s, the line at 0.11 s gets 105 Hz. The comparison
      // keeps the division from a zero interval.
      f0 = b.timeS > a.timeS
               ? a.valueHz + (t - a.timeS) / (b.timeS - a.timeS) * (b.valueHz - a.valueHz)
               : a.valueHz;
    } else if (next > 0 && t - p[next - 1].timeS < kLineStepS / 2) {
      f0 = p[next - 1].valueHz;
    } else if (next < p.size() && p[next].timeS - t < kLineStepS / 2) {
      f0 = p[next].valueHz;
    }
    // Lines not set here keep the default frame from resize, as do those whose value is zero or
    // negative.
    if (f0 > 0.0) lines[static_cast<std::size_t>(k)] = F0AsciiFrame{f0, 1.0, 0.0, 1.0};
  }
  return lines;
}

std::string Format(const PitchTier& tier) {
  std::string out;
  // A rough estimate that saves reallocations; a longer text still fits, as the string grows.
  out.reserve(tier.points.size() * 80 + 200);
  out += "File type = \"ooTextFile\"\n";
  out += "Object class = \"PitchTier\"\n\n";
  out += "xmin = " + base::FormatFixed(tier.xminS, kDecimals) + " \n";
  out += "xmax = " + base::FormatFixed(tier.xmaxS, kDecimals) + " \n";
  out += "points: size = " + std::to_string(tier.points.size()) + " \n";
  for (std::size_t k = 0; k < tier.points.size(); ++k) {
    // The file numbers its points from 1, the vector from 0.
    out += "points [" + std::to_string(k + 1) + "]:\n";
    out += "    time = " + base::FormatFixed(tier.points[k].timeS, kDecimals) + " \n";
    out += "    value = " + base::FormatFixed(tier.points[k].valueHz, kDecimals) + " \n";
  }
  return out;
}

base::Status Write(const std::string& path, const PitchTier& tier) {
  return base::ReplaceFile(path, Format(tier));
}

}  // namespace formats::pitch_tier
