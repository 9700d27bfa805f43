// The PAC scanner under the extraction's rules (both builds) on any text.
#include <string_view>

#include "formats/pac.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  formats::PacCounts counts;
  formats::ParsePac(text, "input.PAC", formats::PacRules::kExtraction, &counts);
  formats::ParsePac(text, "input.PAC", formats::PacRules::kExtractionEarlier);
  return 0;
}
