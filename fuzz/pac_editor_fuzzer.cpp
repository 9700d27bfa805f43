// The editor's PAC reader (ReadPacFile) on any file.
#include "fuzz_support.h"
#include "io/pac_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.PAC", data, size);
  editor::ModelParams params;
  editor::ReadPacFile(path, params);
  return 0;
}
