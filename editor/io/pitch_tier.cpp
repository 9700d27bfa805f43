/*
 * Samples the model's F0 at equal time steps and writes the points as a PitchTier file.
 */
#include "io/pitch_tier.h"

#include <cmath>

#include "formats/pitch_tier.h"
#include "io/safe_write.h"

namespace editor {

std::string FormatPitchTier(const ModelParams& params, int n, double xmin, double xmax) {
  formats::pitch_tier::PitchTier tier{xmin, xmax, {}};
  tier.points.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  // The last point lies one step before xmax: 0 to 2 s with n = 4 gives 0, 0.5, 1 and 1.5.
  const double step = (xmax - xmin) / n;
  const double lnFb = std::log(params.Fb);
  // Times are built by repeated addition, as the points have always been placed.
  double t = xmin;
  for (int k = 1; k <= n; ++k) {
    // The components add up in the logarithmic domain, so Fb must be above 0.
    const double value = std::exp(params.ToneComponent(t) + params.PhraseComponent(t) + lnFb);
    tier.points.push_back({t, value});
    t += step;
  }
  return formats::pitch_tier::Format(tier);
}

FileResult WritePitchTier(const std::string& path, const ModelParams& params, int n, double xmin,
                          double xmax, std::ostream& out) {
  FileResult result;
  // This test must come before the formatting, which divides by n.
  if (n < 1) return result;
  const std::string error = WriteFileReplacing(path, FormatPitchTier(params, n, xmin, xmax));
  if (!error.empty()) {
    out << "Cannot open file " << path << "!\n";
    result.message = "Cannot open file " + path + "! (" + error + ")";
    return result;
  }
  result.status = 1;
  return result;
}

}  // namespace editor
