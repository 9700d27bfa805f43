// Resynthesis of a recording with the model contour of a PAC file by Praat in batch
// mode (praat --no-pref-files --run, no window): the model becomes a PitchTier, Praat
// takes the recording's Pitch (as the editor has it made: 10 ms, 80-400 Hz, smoothed
// at 10 Hz), builds a Manipulation, replaces its pitch tier and writes the PSOLA
// resynthesis. For making stimuli without opening the editor.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace editor {

struct BatchResynthesis {
  std::filesystem::path wavPath;     // the recording (any kind formats/sound_file.h reads)
  int channel = 0;                   // 1-based channel of wavPath; 0 averages them all
  std::filesystem::path pacPath;     // the model
  std::filesystem::path outputPath;  // the WAV to write; replaced only by a complete file
  std::filesystem::path praatProgram;
  std::chrono::milliseconds timeout{std::chrono::minutes(10)};
};

struct BatchResult {
  bool ok = false;
  std::string message;  // why not, for the user
};

// The Praat script; its form takes the sound, PitchTier and output paths.
const char* BatchResynthesisScript();

// Runs the resynthesis. The PitchTier has one point per F0 frame of the PAC file (its
// frame count; one per 10 ms of the recording when it has none) over the recording's
// length, as the editor's ReSynthesis writes it.
BatchResult ResynthesiseWithPraat(const BatchResynthesis& job);

// Praat beside the running program, else praat on the PATH.
std::optional<std::filesystem::path> FindPraatProgram();

}  // namespace editor
