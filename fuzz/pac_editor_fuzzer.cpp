// The PAC scanner under the editor's rules on any text, and the editor's layout of what
// it read.
#include <string_view>

#include "formats/pac.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::Result<formats::PacFile> read =
      formats::ParsePac(fuzz::Text(data, size), "input.PAC", formats::PacRules::kEditor);
  if (read.ok()) formats::FormatPac(*read, formats::PacLayout::kEditor);
  return 0;
}
