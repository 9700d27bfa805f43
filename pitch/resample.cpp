/*
 * Converts the whole signal in a single soxr_oneshot call into a buffer sized beforehand; an empty
 * result stands for bad rates, no samples or a library error.
 */
#include "pitch/resample.h"

#include <soxr.h>

#include <cmath>

namespace pitch {

std::vector<double> Resample(std::span<const double> signal, double fromHz, double toHz) {
  // Written as negated comparisons so that a NaN rate is turned away too.
  if (!(fromHz > 0.0) || !(toHz > 0.0)) return {};
  if (fromHz == toHz) return {signal.begin(), signal.end()};
  const double outLength = std::round(static_cast<double>(signal.size()) * toHz / fromHz);
  std::vector<double> out(static_cast<std::size_t>(outLength));
  if (signal.empty() || out.empty()) return {};
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_LINEAR_PHASE);
  std::size_t done = 0;
  const soxr_error_t error = soxr_oneshot(fromHz, toHz, 1, signal.data(), signal.size(), nullptr,
                                          out.data(), out.size(), &done, &io, &quality, nullptr);
  if (error != nullptr) return {};
  // Drops the buffer's unwritten zeros when soxr delivers fewer samples.
  out.resize(done);
  return out;
}

}  // namespace pitch
