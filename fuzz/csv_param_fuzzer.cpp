// The CSV value reader on any text, read as a parameter file: Fb stays above 0.
#include <cstdlib>

#include "formats/csv_set.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const formats::csv_set::ValueFile file =
      *formats::csv_set::Parse(fuzz::Text(data, size), "input_param.csv");
  if (!(formats::csv_set::ParamsOf(file, "input_param.csv").fbHz > 0.0)) std::abort();
  return 0;
}
