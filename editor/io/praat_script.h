// Script lines that the editor sends to Praat, one message per line: the Pitch request
// made when a recording is opened and the PSOLA resynthesis with a PitchTier.
//
// No path or other outside text is ever part of a line. Praat splits a script at line
// feeds and also at U+0085, U+2028 and U+2029, and replaces text between single quotes
// by variables, so a file name pasted into a line could run commands of its own. Paths
// travel as data instead: each goes into a file of the link's own data folder, and the
// line reads it there (readFile$). Objects are selected by their ids, which Praat writes
// into that folder as it makes them, never by their names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/pitch_range.h"

namespace editor {

// A text for the script: the link writes text to the file name (a fixed ASCII name) in
// its data folder before the first line is sent.
struct PraatValue {
  std::string name;
  std::string text;
};

// The lines of one script, each one message to Praat (a line may hold a few Praat lines
// that belong together), the values they read, or the reason why the script cannot be
// built (error not empty).
struct PraatScript {
  std::vector<std::string> lines;
  std::vector<PraatValue> values;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Checks a path before it is handed to Praat, as a second line of defence: the path is
// data, but Praat will not open a file whose name holds what it takes for a line break,
// and another reader of the data file might split it there. Refuses C0 and C1 control
// characters, DEL, U+2028, U+2029 and text that is not UTF-8, and says which character.
// Returns an empty text when the path is fine, else the message for the user.
std::string CheckPraatPath(const std::filesystem::path& path);

// True when folder can stand inside a Praat string literal as it is: an absolute path of
// ASCII letters, digits and "/._+-" only (no quote, blank or line break).
bool IsPlainPraatFolder(const std::filesystem::path& folder);

// The name Praat gives to an object read from a file with this title (the file name
// without its extension): characters other than letters, digits and "-+=_" become "_".
std::string PraatObjectName(std::string_view title);

// "Read from file", "To Pitch... 0.010000 80 400" (the floor and ceiling of range),
// "Smooth... 10" and "Save as text file" with the recording's path with its extension
// replaced by "Pitch"; the paths are read from dataDir (a plain folder, see
// IsPlainPraatFolder). Relative paths are made absolute (Praat has a working folder of
// its own). A range that CheckPitchRange refuses gives its message as the error.
PraatScript PitchScript(const std::filesystem::path& wavPath, const std::filesystem::path& dataDir,
                        PitchRange range = kPraatPitchRange);

// Files of one resynthesis.
struct ResynthesisFiles {
  std::filesystem::path wavPath;        // the recording
  std::filesystem::path pitchPath;      // its Pitch file, written by PitchScript
  std::filesystem::path pitchTierPath;  // the model contour
  std::filesystem::path outputPath;     // the WAV file Praat writes
};

// Reads the three files, builds a Manipulation from the Sound and the Pitch, replaces
// its pitch tier with the PitchTier and writes the PSOLA resynthesis as WAV. Paths and
// object ids go through dataDir.
PraatScript ResynthesisScript(const ResynthesisFiles& files, const std::filesystem::path& dataDir);

}  // namespace editor
