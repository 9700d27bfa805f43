// The Praat Pitch reader on any text.
#include "formats/praat_pitch.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::praat_pitch::Parse(fuzz::Text(data, size), "input.Pitch");
  return 0;
}
