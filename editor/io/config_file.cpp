#include "io/config_file.h"

#include <climits>
#include <cstdlib>
#include <fstream>

namespace editor {
namespace {

// Printable other than a blank; bytes outside ASCII count as printable so that
// UTF-8 text is kept whole.
bool IsPrintable(char ch) {
  const auto u = static_cast<unsigned char>(ch);
  return u >= 0x80 || (u > 0x20 && u < 0x7f);
}

}  // namespace

ConfigLineKind ParseConfigLine(std::string_view line, std::string& name, std::string& value) {
  bool any = false;
  for (char ch : line) any = any || IsPrintable(ch);
  if (!any) return kConfigNothing;

  const std::size_t open = line.find('[');
  if (open != std::string_view::npos) {
    const std::size_t close = line.find(']', open + 1);
    if (close != std::string_view::npos) {
      name.assign(line.substr(open + 1, close - open - 1));
      return kConfigSection;
    }
  }

  int state = 0;
  std::size_t keyStart = 0, keyEnd = 0, valueStart = 0, valueEnd = 0;
  for (std::size_t i = 0; i < line.size() && line[i] != '\r' && line[i] != '\n'; ++i) {
    const char ch = line[i];
    const bool printable = IsPrintable(ch);
    switch (state) {
      case 0:
        if (printable) {
          keyStart = i;
          keyEnd = i + 1;
          state = 1;
        }
        break;
      case 1:
        if (ch == '=') {
          state = 2;
        } else if (printable) {
          keyEnd = i + 1;
        }
        break;
      case 2:
        if (printable) {
          valueStart = i;
          valueEnd = i + 1;
          state = 3;
        }
        break;
      default:
        if (printable) valueEnd = i + 1;
        break;
    }
  }
  if (state < 2) return kConfigNothing;
  name.assign(line.substr(keyStart, keyEnd - keyStart));
  if (state == 3) value.assign(line.substr(valueStart, valueEnd - valueStart));
  return kConfigKeyValue;
}

std::string ConfigFile::ReadConfigString(std::string_view section, std::string_view key,
                                         std::string_view def) const {
  std::ifstream in(m_fileName);
  if (!in) return std::string(def);
  bool inSection = false;
  std::string line, name, value;
  while (std::getline(in, line)) {
    value.assign(def);
    switch (ParseConfigLine(line, name, value)) {
      case kConfigSection:
        inSection = name == section;
        break;
      case kConfigKeyValue:
        if (inSection && name == key) {
          if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
          return value;
        }
        break;
      default:
        break;
    }
  }
  return std::string(def);
}

int ConfigFile::ReadConfigInt(std::string_view section, std::string_view key, int def) const {
  const std::string text = ReadConfigString(section, key, std::to_string(def));
  const long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace editor
