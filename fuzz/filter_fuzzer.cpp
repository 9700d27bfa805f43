// ReadFilterFile on any file.
#include "extract/stages/smoothing.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.fir", data, size);
  extract::RunIo io;
  io.out = io.err = fuzz::NullOut();
  io.in = fuzz::NullIn();
  extract::FirFilter filter;
  extract::ReadFilterFile(path, filter, io);
  return 0;
}
