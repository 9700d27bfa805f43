// ReadSyllableLabels on any file.
#include <vector>

#include "extract/syllable_labels.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.lab", data, size);
  extract::RunIo io;
  io.out = io.err = fuzz::NullOut();
  io.in = fuzz::NullIn();
  std::vector<extract::SyllableLabel> labels;
  extract::ReadSyllableLabels(path, labels, io);
  return 0;
}
