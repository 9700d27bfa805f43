// Script lines that the editor sends to Praat, one line per message: the Pitch request
// made when a recording is opened and the PSOLA resynthesis with a PitchTier.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// The lines of one script, or the reason why it cannot be built (error not empty).
struct PraatScript {
  std::vector<std::string> lines;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Checks that a path can stand at the end of a script line. Praat reads the rest of
// the line as the path, so a line break would start a command of its own, and text
// between two single quotes is replaced by the value of a Praat variable of that name.
// Returns an empty text when the path is fine, else the message for the user.
std::string CheckPraatPath(const std::filesystem::path& path);

// The name Praat gives to an object read from a file with this title (the file name
// without its extension): characters other than letters, digits and "-+=_" become "_".
std::string PraatObjectName(std::string_view title);

// "Read from file...", "To Pitch... 0.010000 80 400", "Smooth... 10" and
// "Write to text file..." with the recording's path with its extension replaced by
// "Pitch". Relative paths are made absolute (Praat has a working folder of its own).
PraatScript PitchScript(const std::filesystem::path& wavPath);

// Files of one resynthesis. Praat names each object after its file's title, so the
// PitchTier must carry the recording's title for the script to find it.
struct ResynthesisFiles {
  std::filesystem::path wavPath;        // the recording
  std::filesystem::path pitchPath;      // its Pitch file, written by PitchScript
  std::filesystem::path pitchTierPath;  // the model contour
  std::filesystem::path outputPath;     // the WAV file Praat writes
};

// Reads the three files, builds a Manipulation from the Sound and the Pitch, replaces
// its pitch tier with the PitchTier and writes the PSOLA resynthesis as WAV.
PraatScript ResynthesisScript(const ResynthesisFiles& files);

}  // namespace editor
