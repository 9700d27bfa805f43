// PitchToF0Ascii on any file (it writes input.f0_ascii beside it).
#include "fuzz_support.h"
#include "io/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.Pitch", data, size);
  editor::PitchToF0Ascii(path);
  fuzz::Remove("input.f0_ascii");
  return 0;
}
