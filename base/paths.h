// Path rules shared by every program: where a file name starts, where its extension
// starts, and the companion files of a recording (same folder and base name, another
// extension or ending). Paths are plain text with '/' between folders; letter case counts.
//
// Two rules for the extension, each pinned by tests:
// - kAnyDot: the extension starts at the last '.' of the file name, wherever it is; a
//   name that is all extension (".f0_ascii") has an empty stem. The extraction run's
//   base name and the label-file names follow it.
// - kNotLeading: as kAnyDot, but a '.' that starts the file name marks a hidden file, not
//   an extension (".hidden" has none). Recordings and their companions follow it.
// A '.' in a folder name is never an extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

enum class DotRule { kAnyDot, kNotLeading };

// Index of the first character of the file name (after the last '/').
std::size_t FileNameStart(std::string_view path);

// The file name: "/rec/s1.wav" -> "s1.wav".
std::string FileName(std::string_view path);

// The folder without the '/' before the file name: "/rec/s1.wav" -> "/rec", "/s1" -> "/",
// "s1.wav" -> "".
std::string ParentDir(std::string_view path);

// Index of the '.' that starts the extension, or nullopt when the name has none.
std::optional<std::size_t> ExtensionDot(std::string_view path, DotRule rule);

// The path without its extension: "/rec/s1.wav" -> "/rec/s1"; unchanged without one.
std::string WithoutExtension(std::string_view path, DotRule rule);

// The path with its extension replaced by (or, without one, extended with) "." + ext.
std::string WithExtension(std::string_view path, std::string_view ext, DotRule rule);

// Base name of a recording and of every companion: WithoutExtension(path, kNotLeading).
// "/rec/s1.WAV" -> "/rec/s1"; "/take.2/s1" -> "/take.2/s1"; "/rec/.hidden" unchanged.
std::string RecordingBase(std::string_view path);

// The file name of the base: "/rec/s1.wav" -> "s1".
std::string RecordingTitle(std::string_view path);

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

CompanionPaths CompanionsOf(std::string_view recordingPath);

}  // namespace base
