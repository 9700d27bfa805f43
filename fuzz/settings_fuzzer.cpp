// The settings reader on any text: the editor's own setting and a value of another section
// and key.
#include "formats/settings_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const formats::settings_file::SettingsFile file =
      *formats::settings_file::Parse(fuzz::Text(data, size), "config.txt");
  if (const auto* e = file.Find("PAC", "bUsePACFormat"); e != nullptr && e->value) {
    formats::settings_file::IntValue(*e->value);
  }
  file.Find("Praat", "path");
  return 0;
}
