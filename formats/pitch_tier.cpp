#include "formats/pitch_tier.h"

#include "base/files.h"
#include "base/number_format.h"

namespace formats::pitch_tier {
namespace {

constexpr int kDecimals = 16;

}  // namespace

std::string Format(const PitchTier& tier) {
  std::string out;
  out.reserve(tier.points.size() * 80 + 200);
  out += "File type = \"ooTextFile\"\n";
  out += "Object class = \"PitchTier\"\n\n";
  out += "xmin = " + base::FormatFixed(tier.xminS, kDecimals) + " \n";
  out += "xmax = " + base::FormatFixed(tier.xmaxS, kDecimals) + " \n";
  out += "points: size = " + std::to_string(tier.points.size()) + " \n";
  for (std::size_t k = 0; k < tier.points.size(); ++k) {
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
