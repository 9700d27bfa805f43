#include "pitch/compute_f0.h"

#include <charconv>
#include <chrono>
#include <ostream>
#include <string>

namespace pitch {
namespace {

// printf's "%f", independent of the process locale.
std::string Fixed6(double value) {
  char buf[400];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0.000000");
}

}  // namespace

std::vector<PitchFrame> ComputeF0(std::span<const double> signal, double fs,
                                  const PitchTrackerParams& params, std::ostream& report) {
  report << "Start computing...\n";
  const auto start = std::chrono::steady_clock::now();
  std::vector<PitchFrame> frames = TrackPitch(signal, fs, params);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  report << "End computing! (elapsed " << Fixed6(elapsed.count()) << " secs)\n";
  return frames;
}

std::vector<formats::F0AsciiFrame> F0AsciiFramesOf(std::span<const PitchFrame> frames) {
  std::vector<formats::F0AsciiFrame> out;
  out.reserve(frames.size());
  for (const PitchFrame& f : frames) {
    out.push_back({f.f0Hz, f.f0Hz > 0.0 ? 1.0 : 0.0, f.intensity * 10000.0, f.strength});
  }
  return out;
}

}  // namespace pitch
