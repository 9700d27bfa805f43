// formats::Parse on any bytes, then the framing the editor applies to a recording it opens.
#include <string_view>

#include "formats/wav_file.h"
#include "fuzz_support.h"
#include "io/speech_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  base::Result<formats::WavAudio> audio = formats::Parse(bytes, "input.wav");
  if (!audio.ok()) return 0;
  editor::CSpeechFrame speech;
  speech.SetReportStream(&fuzz::NullStream());
  speech.TakeAudio(std::move(*audio), "input.wav");
  speech.EnFrame(0.04, 0.01, editor::CSpeechFrame::kHann);
  return 0;
}
