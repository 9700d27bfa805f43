#include "io/compute_f0.h"

#include <charconv>
#include <chrono>
#include <ostream>
#include <string>

#include "formats/f0_ascii.h"

namespace editor {
namespace {

std::string Fixed6(double value) {
  char buf[400];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0.000000");
}

}  // namespace

std::size_t ComputeF0(F0Table& table, const CSpeechFrame& speech, std::ostream& report,
                      std::vector<PitchFrame>* frames) {
  report << "Start computing...\n";
  const auto start = std::chrono::steady_clock::now();
  std::vector<PitchFrame> tracked =
      TrackPitch(speech.Signal(), speech.SamplesPerSecond(), ParamsOf(table));
  const std::size_t rows = FillF0Table(table, tracked);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  report << "End computing! (elapsed " << Fixed6(elapsed.count()) << " secs)\n";
  if (frames != nullptr) *frames = std::move(tracked);
  return rows;
}

void WriteF0Ascii(std::ostream& out, const std::vector<PitchFrame>& frames) {
  std::vector<formats::F0AsciiFrame> lines;
  lines.reserve(frames.size());
  for (const PitchFrame& f : frames) {
    lines.push_back(
        formats::F0AsciiFrame{f.f0Hz, f.f0Hz > 0.0 ? 1.0 : 0.0, f.intensity * 10000.0, f.strength});
  }
  out << formats::FormatF0Ascii(lines);
}

}  // namespace editor
