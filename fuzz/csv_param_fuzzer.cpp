// ReadParamCsv on any file.
#include "fuzz_support.h"
#include "io/csv_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input_param.csv", data, size);
  editor::ModelParams params;
  editor::ReadParamCsv(path, params, fuzz::NullStream());
  return 0;
}
