// The CSV value reader on any text, grouped into tone commands.
#include "formats/csv_set.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const formats::csv_set::ValueFile file =
      *formats::csv_set::Parse(fuzz::Text(data, size), "input_tone.csv");
  formats::csv_set::Commands(file, formats::csv_set::kToneFields);
  return 0;
}
