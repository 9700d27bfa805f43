/*
 * Adapts the shared settings file parser to the editor's interface, turning each failure into the
 * caller's default.
 */
#include "io/config_file.h"

#include "formats/settings_file.h"

namespace editor {

ConfigLineKind ParseConfigLine(std::string_view line, std::string& name, std::string& value) {
  switch (formats::settings_file::ParseLine(line, name, value)) {
    case formats::settings_file::LineKind::kSection:
      return kConfigSection;
    case formats::settings_file::LineKind::kKeyValue:
      return kConfigKeyValue;
    case formats::settings_file::LineKind::kNothing:
      break;
  }
  return kConfigNothing;
}

std::string ConfigFile::ReadConfigString(std::string_view section, std::string_view key,
                                         std::string_view def) const {
  // The file is read anew on each call, so later edits to it are seen without a reload.
  const base::Result<formats::settings_file::SettingsFile> file =
      formats::settings_file::Read(m_fileName);
  if (!file.ok()) return std::string(def);
  const formats::settings_file::Entry* entry = file->Find(section, key);
  // A key without a value counts as missing, so it gives the default, not an empty text.
  if (entry == nullptr || !entry->value) return std::string(def);
  return entry->value->substr(0, kMaxValueLength);
}

int ConfigFile::ReadConfigInt(std::string_view section, std::string_view key, int def) const {
  // The default passes through text and back, so found and missing keys share one conversion.
  return formats::settings_file::IntValue(ReadConfigString(section, key, std::to_string(def)));
}

}  // namespace editor
