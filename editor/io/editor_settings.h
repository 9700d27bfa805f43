// The editor's settings, read once at start-up from "config.txt" in the current
// directory. bUsePACFormat 1 (the default) keeps commands in PAC files; 0 in the
// CSV parameter set of each recording. The pitch range of the F0 analysis:
//   [Pitch]
//   minF0Hz = 100
//   maxF0Hz = 800
// (whole Hz; absent, or not a usable range, each analysis keeps its default).
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "io/config_file.h"
#include "io/pitch_range.h"

namespace editor {

class EditorSettings {
 public:
  static constexpr const char* kFileName = "config.txt";
  static constexpr const char* kPitchSection = "Pitch";
  static constexpr const char* kMinF0Key = "minF0Hz";
  static constexpr const char* kMaxF0Key = "maxF0Hz";

  virtual ~EditorSettings() = default;

  // Reads bUsePACFormat from [PAC] of fileName (default 1 when absent) and the pitch
  // range from [Pitch]. Returns 1.
  int ReadSettings(std::string fileName = kFileName);

  // Keeps range in the settings file read last (created when missing; its other lines
  // stay as they are) and in pitchRange. An unset range removes the keys. On failure
  // (the file cannot be read or written, or is UTF-16 text) nothing changes.
  base::Status SavePitchRange(PitchRange range);

  int bUsePACFormat = 1;
  PitchRange pitchRange;
  ConfigFile reader;
};

// The text of a settings file with the pitch keys of its [Pitch] sections set to range
// (added under the first such header, or in a new section at the end), or removed when
// range is unset. Other lines and the file's line ends are kept.
std::string WithPitchRange(std::string_view text, PitchRange range);

}  // namespace editor
