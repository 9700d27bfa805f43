// The label-file reader with the extraction's options on any text: labels stay within the
// extraction's record and hold no NUL byte.
#include <cstdlib>

#include "formats/label_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const formats::label_file::LabelFile file = *formats::label_file::Parse(
      fuzz::Text(data, size), "input.lab", formats::label_file::Extraction());
  for (const formats::label_file::Entry& entry : file.entries) {
    if (entry.label.size() > 111 || entry.label.find('\0') != std::string::npos) std::abort();
  }
  return 0;
}
