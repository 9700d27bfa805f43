// The editor's settings, read once at start-up from "config.txt" in the current
// directory. bUsePACFormat 1 (the default) keeps commands in PAC files; 0 in the
// CSV parameter set of each recording.
#pragma once

#include <string>

#include "io/config_file.h"

namespace editor {

class EditorSettings {
 public:
  static constexpr const char* kFileName = "config.txt";

  virtual ~EditorSettings() = default;

  // Reads bUsePACFormat from [PAC] of fileName (default 1 when absent). Returns 1.
  int ReadSettings(std::string fileName = kFileName);

  int bUsePACFormat = 1;
  ConfigFile reader;
};

}  // namespace editor
