#include "io/praat_script.h"

#include <cstdio>
#include <optional>

#include "base/number_format.h"

namespace editor {

namespace fs = std::filesystem;

namespace {

fs::path Absolute(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.lexically_normal();
}

bool IsNameCharacter(unsigned char c) {
  // Bytes of non-ASCII letters (UTF-8) stay as they are in Praat's names.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 ||
         c == '-' || c == '+' || c == '=' || c == '_';
}

// The code point of the UTF-8 sequence at text[i], moving i past it; nullopt when the
// bytes there are no valid UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int k = 0; k < more; ++k) {
    if (i >= text.size()) return std::nullopt;
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  return cp;
}

// What a character that may be taken for a line break is, for the message; empty for
// every other character.
std::string LineBreakLike(char32_t cp) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return std::string(code) + ", a control character";
  if (cp == 0x2028) return std::string(code) + ", the line separator";
  if (cp == 0x2029) return std::string(code) + ", the paragraph separator";
  return {};
}

std::string Refusal(const std::string& path, const std::string& why) {
  return "The path \"" + path + "\" " + why + "; Praat cannot be given it. Rename the file or " +
         "its folder.";
}

// A Praat string literal that names the file name in dataDir (a plain folder).
std::string DataFile(const fs::path& dataDir, const std::string& name) {
  return "\"" + (dataDir / name).string() + "\"";
}

// The text of value file name, as a Praat expression.
std::string ReadValue(const fs::path& dataDir, const std::string& name) {
  return "readFile$ (" + DataFile(dataDir, name) + ")";
}

// The id that Praat wrote into file name, as a Praat expression.
std::string ReadId(const fs::path& dataDir, const std::string& name) {
  return "number (" + ReadValue(dataDir, name) + ")";
}

// The line after a command that makes an object: Praat writes the id of the new
// (selected) object into file name.
std::string KeepId(const fs::path& dataDir, const std::string& name) {
  return "\nwriteFile: " + DataFile(dataDir, name) + ", selected ()";
}

// Adds the absolute path as value name, or records why it cannot be handed to Praat.
void AddPath(PraatScript& script, const std::string& name, const fs::path& path) {
  if (!script.ok()) return;
  const fs::path absolute = Absolute(path);
  script.error = CheckPraatPath(absolute);
  if (script.ok()) script.values.push_back({name, absolute.string()});
}

void CheckDataDir(PraatScript& script, const fs::path& dataDir) {
  if (!IsPlainPraatFolder(dataDir)) {
    script.error = "The folder \"" + dataDir.string() +
                   "\" for the paths handed to Praat holds characters other than ASCII letters, "
                   "digits and \"/._+-\"; Praat cannot be told where it is.";
  }
}

}  // namespace

std::string CheckPraatPath(const fs::path& path) {
  const std::string text = path.string();
  if (text.empty()) return "An empty path cannot be passed to Praat.";
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<char32_t> cp = NextCodePoint(text, i);
    if (!cp) return Refusal(text, "is not valid UTF-8 text, which Praat needs for file names");
    if (const std::string what = LineBreakLike(*cp); !what.empty()) {
      return Refusal(
          text, "contains " + what + " that Praat or a line reader may take for a " + "line break");
    }
  }
  return {};
}

bool IsPlainPraatFolder(const fs::path& folder) {
  const std::string text = folder.string();
  if (text.empty() || text[0] != '/') return false;
  for (unsigned char c : text) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '/' || c == '.' || c == '_' || c == '+' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string PraatObjectName(std::string_view title) {
  std::string name(title);
  for (char& c : name) {
    if (!IsNameCharacter(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

PraatScript PitchScript(const fs::path& wavPath, const fs::path& dataDir, PitchRange range) {
  PraatScript script;
  CheckDataDir(script, dataDir);
  if (script.ok()) script.error = CheckPitchRange(range, 0.0);
  fs::path pitchPath = wavPath;
  pitchPath.replace_extension("Pitch");
  AddPath(script, "wav", wavPath);
  AddPath(script, "pitch", pitchPath);
  if (!script.ok()) {
    script.values.clear();
    return script;
  }
  // The numbers are checked whole Hz, written without the locale's decimal sign.
  const std::string toPitch = "To Pitch... " + base::FormatFixed(0.01, 6) + " " +
                              base::FormatInt(range.minF0Hz) + " " + base::FormatInt(range.maxF0Hz);
  script.lines = {"Read from file: " + ReadValue(dataDir, "wav"), toPitch, "Smooth... 10",
                  "Save as text file: " + ReadValue(dataDir, "pitch")};
  return script;
}

PraatScript ResynthesisScript(const ResynthesisFiles& files, const fs::path& dataDir) {
  PraatScript script;
  CheckDataDir(script, dataDir);
  AddPath(script, "wav", files.wavPath);
  AddPath(script, "pitch", files.pitchPath);
  AddPath(script, "tier", files.pitchTierPath);
  AddPath(script, "output", files.outputPath);
  if (!script.ok()) {
    script.values.clear();
    return script;
  }
  const auto& d = dataDir;
  script.lines = {
      "Read from file: " + ReadValue(d, "wav") + KeepId(d, "sound.id"),
      "Read from file: " + ReadValue(d, "pitch") + KeepId(d, "pitch.id"),
      "Read from file: " + ReadValue(d, "tier") + KeepId(d, "tier.id"),
      "selectObject: " + ReadId(d, "sound.id"),
      "plusObject: " + ReadId(d, "pitch.id"),
      // Praat 6.3 offers the Manipulation of a Sound with a Pitch without arguments;
      // "To Manipulation... 75" is refused for that selection.
      "To Manipulation" + KeepId(d, "manipulation.id"),
      "selectObject: " + ReadId(d, "tier.id"),
      "plusObject: " + ReadId(d, "manipulation.id"),
      "Replace pitch tier",
      "selectObject: " + ReadId(d, "manipulation.id"),
      "Get resynthesis (PSOLA)",
      "Save as WAV file: " + ReadValue(d, "output"),
  };
  return script;
}

}  // namespace editor
