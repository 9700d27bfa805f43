/*
 * Reads the PAC switch and the pitch range from the settings file, and writes a changed range back
 * without disturbing the other lines. ReadSettings remembers the file name in reader, and
 * SavePitchRange later writes to that same file. WithPitchRange does the text editing on its own,
 * with no file access, and the result then replaces the file as a whole.
 */
#include "io/editor_settings.h"

#include <utility>
#include <vector>

#include "base/files.h"
#include "base/line_scanner.h"
#include "base/number_format.h"
#include "formats/settings_file.h"

namespace editor {

namespace {

// A whole number of Hz, or 0 when the text is none.
int HzValue(const std::string& text) {
  long long value = 0;
  // The upper limit keeps the value well inside int before the cast; the real pitch bounds are
  // checked by CheckPitchRange.
  if (!base::ParseInt(base::Trim(text), value) || value <= 0 || value > 100000) return 0;
  return static_cast<int>(value);
}

}  // namespace

int EditorSettings::ReadSettings(std::string fileName) {
  reader.SetFileName(std::move(fileName));
  bUsePACFormat = reader.ReadConfigInt("PAC", "bUsePACFormat", 1);
  const PitchRange range{HzValue(reader.ReadConfigString(kPitchSection, kMinF0Key, "")),
                         HzValue(reader.ReadConfigString(kPitchSection, kMaxF0Key, ""))};
  // Rate 0.0 skips the check against a recording. A lone minF0Hz = 100 gives the range 100 to 0,
  // which is refused, so both ends become unset together.
  pitchRange = CheckPitchRange(range, 0.0).empty() ? range : PitchRange{};
  return 1;
}

base::Status EditorSettings::SavePitchRange(PitchRange range) {
  // The conditional yields a temporary that the reference keeps alive, so path is a copy and stays
  // valid across SetFileName below.
  const std::string& path = reader.FileName().empty() ? std::string(kFileName) : reader.FileName();
  std::string text;
  auto old = base::ReadWholeFile(path);
  if (old.ok()) {
    // A missing file leaves text empty and a new one is made. Other read errors must return here,
    // or the replacement would lose the lines that could not be read.
    text = std::move(old).value();
  } else if (old.status().kind() != base::ErrorKind::kNotFound) {
    return old.status();
  }
  if (text.size() >= 2 &&
      ((text[0] == '\xff' && text[1] == '\xfe') || (text[0] == '\xfe' && text[1] == '\xff'))) {
    return base::Error(base::ErrorKind::kBadData,
                       path + " is UTF-16 text: the pitch range cannot be kept in it");
  }
  base::Status written = base::ReplaceFile(path, WithPitchRange(text, range));
  if (!written.ok()) return written;
  if (reader.FileName().empty()) reader.SetFileName(path);
  // The member changes only after the write succeeded, so it does not run ahead of the file.
  pitchRange = range;
  return written;
}

std::string WithPitchRange(std::string_view text, PitchRange range) {
  namespace sf = formats::settings_file;
  const bool crlf = text.find("\r\n") != std::string_view::npos;
  const std::string eol = crlf ? "\r\n" : "\n";
  const std::string minLine =
      std::string(EditorSettings::kMinF0Key) + " = " + base::FormatInt(range.minF0Hz) + eol;
  const std::string maxLine =
      std::string(EditorSettings::kMaxF0Key) + " = " + base::FormatInt(range.maxF0Hz) + eol;
  std::string out;
  bool inPitch = false;
  bool headerSeen = false;
  // This is an offset into out, not text; it stays valid because the loop only appends.
  std::size_t keysAt = std::string::npos;  // where the keys go: after the first header
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    std::string name, value;
    const sf::LineKind kind = sf::ParseLine(line, name, value);
    if (kind == sf::LineKind::kSection) {
      inPitch = name == EditorSettings::kPitchSection;
      out += line;
      if (inPitch && !headerSeen) {
        // A header on an unfinished last line needs a line end first, or the first key would join
        // it.
        if (line.back() != '\n') out += eol;
        headerSeen = true;
        keysAt = out.size();
      }
      continue;
    }
    if (kind == sf::LineKind::kKeyValue && inPitch &&
        (name == EditorSettings::kMinF0Key || name == EditorSettings::kMaxF0Key)) {
      continue;  // replaced by the keys under the first header
    }
    out += line;
  }
  // The old keys are already gone at this point, so an unset range needs nothing more; the section
  // header stays.
  if (!range.IsSet()) return out;
  if (keysAt == std::string::npos) {
    if (!out.empty() && out.back() != '\n') out += eol;
    out += "[" + std::string(EditorSettings::kPitchSection) + "]" + eol;
    keysAt = out.size();
  }
  out.insert(keysAt, minLine + maxLine);
  return out;
}

}  // namespace editor
