// ReadWAV on any file, then the framing the editor applies to a recording it opens.
#include "fuzz_support.h"
#include "io/speech_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.wav", data, size);
  editor::CSpeechFrame speech;
  speech.SetReportStream(&fuzz::NullStream());
  if (speech.ReadWAV(path) == 1) speech.EnFrame(0.04, 0.01, editor::CSpeechFrame::kHann);
  return 0;
}
