// Reader of a sectioned "key = value" settings file (formats/settings_file.h):
//   [PAC]
//   bUsePACFormat = 0
// Section and key names are matched exactly (letter case counts); the first matching
// key of a matching section wins. Nothing is reported: a missing file, section or key
// gives the default.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace editor {

enum ConfigLineKind { kConfigNothing = 0, kConfigSection = 1, kConfigKeyValue = 2 };

// Classifies one line. A section header "[name]" gives its name (the text between the
// first "[" and the first "]" after it, blanks included). A key line gives the key
// (trimmed of outer blanks, inner blanks kept) and, when there is text after the "=",
// the value trimmed likewise; a key line with nothing after "=" leaves value untouched.
// Characters outside ASCII count as printable.
ConfigLineKind ParseConfigLine(std::string_view line, std::string& name, std::string& value);

class ConfigFile {
 public:
  static constexpr std::size_t kMaxValueLength = 1023;

  virtual ~ConfigFile() = default;

  void SetFileName(std::string path) { m_fileName = std::move(path); }
  const std::string& FileName() const { return m_fileName; }

  // The value of the first key in a matching section (at most 1023 characters), or
  // def when the file cannot be read or holds no such key with a value.
  std::string ReadConfigString(std::string_view section, std::string_view key,
                               std::string_view def) const;
  // ReadConfigString with def as text, converted as atoi does (leading blanks, a sign,
  // digits up to the first other character; no digits give 0; out-of-range values are
  // clamped to the int range).
  int ReadConfigInt(std::string_view section, std::string_view key, int def) const;

 private:
  std::string m_fileName;
};

}  // namespace editor
