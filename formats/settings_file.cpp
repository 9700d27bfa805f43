/*
 * Splits a settings file into key entries, each stored with the section it stands under, and looks
 * them up again. Parse decodes the bytes, hands each line to Classify and carries the last
 * header's name forward from line to line; Read does the same for a path. Find scans the entries
 * in file order, so an earlier duplicate hides the later ones. Values stay text until a caller
 * passes them to IntValue.
 */
#include "formats/settings_file.h"

#include <climits>

#include "base/files.h"
#include "base/line_scanner.h"
#include "formats/text_encoding.h"

namespace formats::settings_file {
namespace {

// Printable other than a blank; bytes outside ASCII count as printable so that UTF-8 text
// is kept whole.
bool IsPrintable(char ch) {
  const auto u = static_cast<unsigned char>(ch);
  return u >= 0x80 || (u > 0x20 && u < 0x7f);
}

// ParseLine, telling also whether a key line gave a value.
LineKind Classify(std::string_view line, std::string& name, std::string& value, bool& hasValue) {
  hasValue = false;
  bool any = false;
  for (char ch : line) any = any || IsPrintable(ch);
  if (!any) return LineKind::kNothing;

  // Headers are looked for before keys and anywhere on the line, so "a = [b]" is a section named
  // "b". A "[" without a later "]" leaves the line to the key scan.
  const std::size_t open = line.find('[');
  if (open != std::string_view::npos) {
    const std::size_t close = line.find(']', open + 1);
    if (close != std::string_view::npos) {
      name.assign(line.substr(open + 1, close - open - 1));
      return LineKind::kSection;
    }
  }

  // State 0 is before the key, 1 in it, 2 after the "=", 3 in the value. The end marks move only
  // on printable characters, which drops trailing blanks: "my key = 1 2 " gives "my key" and "1
  // 2".
  int state = 0;
  std::size_t keyStart = 0, keyEnd = 0, valueStart = 0, valueEnd = 0;
  for (std::size_t i = 0; i < line.size() && line[i] != '\r' && line[i] != '\n'; ++i) {
    const char ch = line[i];
    const bool printable = IsPrintable(ch);
    switch (state) {
      // A "=" met here starts the key instead of ending it, so "=5" never reaches state 2 and
      // counts as kNothing.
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
  if (state < 2) return LineKind::kNothing;
  name.assign(line.substr(keyStart, keyEnd - keyStart));
  hasValue = state == 3;
  if (hasValue) value.assign(line.substr(valueStart, valueEnd - valueStart));
  return LineKind::kKeyValue;
}

}  // namespace

LineKind ParseLine(std::string_view line, std::string& name, std::string& value) {
  bool hasValue = false;
  return Classify(line, name, value, hasValue);
}

const Entry* SettingsFile::Find(std::string_view section, std::string_view key) const {
  for (const Entry& entry : entries) {
    if (entry.underHeader && entry.section == section && entry.key == key) return &entry;
  }
  return nullptr;
}

base::Result<SettingsFile> Parse(std::string_view bytes, const std::string& /*name*/) {
  SettingsFile file;
  std::string decoded;
  base::LineScanner lines(DecodedText(bytes, decoded));
  std::string_view line;
  std::string section, name, value;
  bool underHeader = false;
  bool hasValue = false;
  while (lines.Next(line)) {
    switch (Classify(line, name, value, hasValue)) {
      case LineKind::kSection:
        section = name;
        underHeader = true;
        break;
      case LineKind::kKeyValue: {
        Entry entry{section, underHeader, name, std::nullopt, lines.LineNumber()};
        // value may still hold the text of an earlier line, so it is taken only when this line set
        // it.
        if (hasValue) entry.value = value;
        file.entries.push_back(std::move(entry));
        break;
      }
      case LineKind::kNothing:
        break;
    }
  }
  return file;
}

base::Result<SettingsFile> Read(const std::string& path) {
  base::Result<std::string> text = base::ReadWholeFile(path);
  if (!text.ok()) return text.status();
  return Parse(*text, path);
}

int IntValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && base::IsBlankChar(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps value far from overflow, as it is at most 2147483648 when the next digit
    // comes: "99999999999" stops at 9999999999 and becomes INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) break;  // clamped below either way
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace formats::settings_file
