// The TextGrid conversion on any file: the first interval tier to a label file, as
// TextGridToLab does, and the second tier read from memory.
#include <sstream>

#include "fuzz_support.h"
#include "tierconv/textgrid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("input.TextGrid", data, size);
  tierconv::ConvertTextGrid(path, 1, &fuzz::NullStream());
  fuzz::Remove("input.lab");
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  tierconv::ReadIntervalTier(in, 2);
  return 0;
}
