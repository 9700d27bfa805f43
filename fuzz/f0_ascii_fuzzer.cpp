// The f0_ascii reader with the extraction's and the editor's options on any text.
#include <string_view>

#include "formats/f0_ascii.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  formats::ParseF0Ascii(text, "input.f0_ascii", formats::kExtractionF0Ascii);
  formats::ParseF0Ascii(text, "input.f0_ascii", formats::kEditorF0Ascii);
  return 0;
}
