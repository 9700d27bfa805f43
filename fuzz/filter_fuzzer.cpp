// The filter file reader on any text.
#include "formats/filter_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int order = 0;
  formats::ParseFilterFile(fuzz::Text(data, size), "input.fir", 501, &order);
  return 0;
}
