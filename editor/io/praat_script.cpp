#include "io/praat_script.h"

#include <cstdio>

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

// Adds "command path" to the script, or records why the path cannot be sent.
void AddPathLine(PraatScript& script, std::string_view command, const fs::path& path) {
  if (!script.ok()) return;
  const fs::path absolute = Absolute(path);
  script.error = CheckPraatPath(absolute);
  if (script.ok()) script.lines.push_back(std::string(command) + " " + absolute.string());
}

}  // namespace

std::string CheckPraatPath(const fs::path& path) {
  const std::string text = path.string();
  if (text.empty()) return "An empty path cannot be passed to Praat.";
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      return "The path \"" + text +
             "\" contains a line break or another control character; Praat cannot be "
             "given it. Rename the file or its folder.";
    }
  }
  const auto first = text.find('\'');
  if (first != std::string::npos && text.find('\'', first + 1) != std::string::npos) {
    return "The path \"" + text +
           "\" contains two single quotes, which Praat reads as a variable; Praat cannot "
           "be given it. Rename the file or its folder.";
  }
  return {};
}

std::string PraatObjectName(std::string_view title) {
  std::string name(title);
  for (char& c : name) {
    if (!IsNameCharacter(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

PraatScript PitchScript(const fs::path& wavPath) {
  PraatScript script;
  fs::path pitchPath = wavPath;
  pitchPath.replace_extension("Pitch");
  AddPathLine(script, "Read from file...", wavPath);
  if (script.ok()) {
    char line[64];
    std::snprintf(line, sizeof line, "To Pitch... %f %d %d", 0.01, 80, 400);
    script.lines.emplace_back(line);
    script.lines.emplace_back("Smooth... 10");
  }
  AddPathLine(script, "Write to text file...", pitchPath);
  if (!script.ok()) script.lines.clear();
  return script;
}

PraatScript ResynthesisScript(const ResynthesisFiles& files) {
  PraatScript script;
  AddPathLine(script, "Read from file...", files.wavPath);
  AddPathLine(script, "Read from file...", files.pitchPath);
  AddPathLine(script, "Read from file...", files.pitchTierPath);
  const std::string sound = PraatObjectName(files.wavPath.stem().string());
  const std::string pitch = PraatObjectName(files.pitchPath.stem().string());
  const std::string tier = PraatObjectName(files.pitchTierPath.stem().string());
  if (script.ok()) {
    script.lines.push_back("select Sound " + sound);
    script.lines.push_back("plus Pitch " + pitch);
    // Praat 6.3 offers the Manipulation of a Sound with a Pitch without arguments;
    // "To Manipulation... 75" is refused for that selection.
    script.lines.emplace_back("To Manipulation");
    script.lines.push_back("select PitchTier " + tier);
    // The Manipulation takes the name of the Sound it was made from.
    script.lines.push_back("plus Manipulation " + sound);
    script.lines.emplace_back("Replace pitch tier");
    script.lines.push_back("select Manipulation " + sound);
    script.lines.emplace_back("Get resynthesis (PSOLA)");
  }
  AddPathLine(script, "Write to WAV file...", files.outputPath);
  if (!script.ok()) script.lines.clear();
  return script;
}

}  // namespace editor
