#include "io/pitch_tier.h"

#include <cmath>

#include "core/number_text.h"
#include "io/safe_write.h"

namespace editor {

std::string FormatPitchTier(const ModelParams& params, int n, double xmin, double xmax) {
  std::string out;
  out.reserve(static_cast<std::size_t>(n > 0 ? n : 0) * 80 + 200);
  out += "File type = \"ooTextFile\"\n";
  out += "Object class = \"PitchTier\"\n\n";
  out += "xmin = " + FormatFixed(xmin, 16) + " \n";
  out += "xmax = " + FormatFixed(xmax, 16) + " \n";
  out += "points: size = " + std::to_string(n) + " \n";
  const double step = (xmax - xmin) / n;
  const double lnFb = std::log(params.Fb);
  // Times are built by repeated addition, as the points have always been placed.
  double t = xmin;
  for (int k = 1; k <= n; ++k) {
    const double value = std::exp(params.ToneComponent(t) + params.PhraseComponent(t) + lnFb);
    out += "points [" + std::to_string(k) + "]:\n";
    out += "    time = " + FormatFixed(t, 16) + " \n";
    out += "    value = " + FormatFixed(value, 16) + " \n";
    t += step;
  }
  return out;
}

FileResult WritePitchTier(const std::string& path, const ModelParams& params, int n, double xmin,
                          double xmax, std::ostream& out) {
  FileResult result;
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
