// The PitchTier reader on any bytes (text, short text or binary), and its f0_ascii lines.
#include <cstdlib>

#include "formats/pitch_tier.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto tier = formats::pitch_tier::Parse(fuzz::Text(data, size), "input.PitchTier");
  if (tier.ok()) formats::pitch_tier::F0AsciiFramesOf(*tier);
  return 0;
}
