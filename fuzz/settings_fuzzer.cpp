// The settings parser on any file: the editor's own setting and a value of another
// section and key.
#include "fuzz_support.h"
#include "io/editor_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("config.txt", data, size);
  editor::EditorSettings settings;
  settings.ReadSettings(path);
  settings.reader.ReadConfigString("Praat", "path", "none");
  return 0;
}
