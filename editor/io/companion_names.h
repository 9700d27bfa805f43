// Names of a recording's companion files: the same folder and base name with another
// extension or ending. The base is the path with the file name's extension removed
// (the text from its last "." on); a file name without "." keeps its whole name.
#pragma once

#include <string>

namespace editor {

// "/rec/s1.wav" -> "/rec/s1"; "/rec/s1.WAV" -> "/rec/s1"; "/take.2/s1" -> "/take.2/s1".
std::string RecordingBase(const std::string& wavPath);

// The file name without folder and extension: "/rec/s1.wav" -> "s1".
std::string RecordingTitle(const std::string& wavPath);

// The folder, without the separator before the file name: "/rec/s1.wav" -> "/rec".
std::string RecordingDir(const std::string& wavPath);

struct CompanionPaths {
  std::string pitch;      // base.Pitch
  std::string f0Ascii;    // base.f0_ascii
  std::string label;      // base.lab
  std::string textGrid;   // base.TextGrid
  std::string pac;        // base.PAC
  std::string pitchTier;  // base.PitchTier
  std::string toneCsv;    // base_tone.csv
  std::string phraseCsv;  // base_phrase.csv
  std::string paramCsv;   // base_param.csv
};

CompanionPaths CompanionsOf(const std::string& wavPath);

}  // namespace editor
