// The editor's label and F0 readers on any pair of files: the input holds the label file,
// a NUL byte and the F0 file. The labels are parsed from memory; the F0 file goes through
// ReadLabelsAndF0.
#include "formats/label_file.h"
#include "fuzz_support.h"
#include "io/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view labels, f0;
  fuzz::SplitAtNul(data, size, labels, f0);
  formats::label_file::Parse(labels, "input.lab", formats::label_file::Editor());
  const std::string f0_path = fuzz::WriteInput("input.f0_ascii", f0);
  editor::F0Table table;
  editor::ReadLabelsAndF0(fuzz::TempDir() + "/absent.lab", f0_path, table);
  return 0;
}
