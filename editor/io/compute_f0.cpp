/*
 * Connects the pitch tracker to the editor's F0 table and writes its frames as f0_ascii text.
 */
#include "io/compute_f0.h"

#include <ostream>
#include <string>

#include "formats/f0_ascii.h"
#include "pitch/compute_f0.h"

namespace editor {
std::size_t ComputeF0(F0Table& table, const CSpeechFrame& speech, std::ostream& report,
                      std::vector<PitchFrame>* frames) {
  // ParamsOf must read the table's parameters before FillF0Table replaces its content.
  std::vector<PitchFrame> tracked =
      pitch::ComputeF0(speech.Signal(), speech.SamplesPerSecond(), ParamsOf(table), report);
  const std::size_t rows = FillF0Table(table, tracked);
  // Moved out last, since the table is filled from it.
  if (frames != nullptr) *frames = std::move(tracked);
  return rows;
}

void WriteF0Ascii(std::ostream& out, const std::vector<PitchFrame>& frames) {
  out << formats::FormatF0Ascii(pitch::F0AsciiFramesOf(frames));
}

}  // namespace editor
