// ReadLabelsAndF0 on any pair of files: the input holds the label file, a NUL byte and
// the F0 file.
#include "fuzz_support.h"
#include "io/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view labels, f0;
  fuzz::SplitAtNul(data, size, labels, f0);
  const std::string label_path = fuzz::WriteInput("input.lab", labels);
  const std::string f0_path = fuzz::WriteInput("input.f0_ascii", f0);
  editor::F0Table table;
  editor::ReadLabelsAndF0(label_path, f0_path, table);
  return 0;
}
