#include "io/editor_settings.h"

#include <utility>

namespace editor {

int EditorSettings::ReadSettings(std::string fileName) {
  reader.SetFileName(std::move(fileName));
  bUsePACFormat = reader.ReadConfigInt("PAC", "bUsePACFormat", 1);
  return 1;
}

}  // namespace editor
