// ReadF0Ascii on any file.
#include <vector>

#include "extract/contour_input.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.f0_ascii", data, size);
  extract::RunIo io;
  io.out = io.err = fuzz::NullOut();
  io.in = fuzz::NullIn();
  std::vector<extract::F0Rec> records;
  extract::ReadF0Ascii(path, records, io);
  return 0;
}
