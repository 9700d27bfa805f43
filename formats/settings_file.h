// Reader of a sectioned "key = value" settings file:
//   [PAC]
//   bUsePACFormat = 0
// Section and key names are matched exactly (letter case counts); the first matching key
// of a matching section wins, also when it has no value. Lines end at LF, CRLF or CR;
// UTF-16 text with its byte-order mark is decoded (text_encoding.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats::settings_file {

enum class LineKind { kNothing, kSection, kKeyValue };

// Classifies one line. A section header "[name]" gives its name (the text between the
// first "[" and the first "]" after it, blanks included). A key line gives the key
// (trimmed of outer blanks, inner blanks kept) and, when there is text after the "=", the
// value trimmed likewise; a key line with nothing after "=" leaves value untouched.
// Characters outside ASCII count as printable; a CR or LF ends the line.
LineKind ParseLine(std::string_view line, std::string& name, std::string& value);

struct Entry {
  std::string section;       // of the last header above
  bool underHeader = false;  // false above the first header: such keys are never found
  std::string key;
  std::optional<std::string> value;  // none when nothing follows the "="
  int line = 0;
};

struct SettingsFile {
  std::vector<Entry> entries;  // in file order

  // The first entry of key under a header named section; null when there is none.
  const Entry* Find(std::string_view section, std::string_view key) const;
};

// Never fails: lines that are neither headers nor key lines are passed over. name is only
// for messages.
base::Result<SettingsFile> Parse(std::string_view text, const std::string& name);
// Parse of the file at path; the errors of base::ReadWholeFile when it cannot be read.
base::Result<SettingsFile> Read(const std::string& path);

// A value as atoi reads it (leading blanks, a sign, digits up to the first other
// character; no digits give 0), clamped to the int range.
int IntValue(std::string_view text);

}  // namespace formats::settings_file
