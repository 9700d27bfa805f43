#include "io/compute_f0.h"

#include <charconv>
#include <ostream>
#include <string>

#include "pitch/compute_f0.h"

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
  std::vector<PitchFrame> tracked =
      pitch::ComputeF0(speech.Signal(), speech.SamplesPerSecond(), ParamsOf(table), report);
  const std::size_t rows = FillF0Table(table, tracked);
  if (frames != nullptr) *frames = std::move(tracked);
  return rows;
}

void WriteF0Ascii(std::ostream& out, const std::vector<PitchFrame>& frames) {
  for (const PitchFrame& f : frames) {
    out << Fixed6(f.f0Hz) << ' ' << (f.f0Hz > 0.0 ? "1.000000" : "0.000000") << ' '
        << Fixed6(f.intensity * 10000.0) << ' ' << Fixed6(f.strength) << '\n';
  }
}

}  // namespace editor
