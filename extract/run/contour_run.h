// The extraction on a contour in memory: the console program's steps 3-18 on the same
// values, with its PAC, filter and syllable files kept in memory, so that runs share no
// file and can run side by side in threads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "extract/model/build_variant.h"
#include "extract/model/types.h"
#include "formats/pac.h"

namespace extract {

enum class ExtractionMode {
  kDefault,  // Conturon
  kRefined,  // Conturon --refined
  kContura,  // Contura: the refined mode with negative accent commands
};

struct ContourRunOptions {
  ExtractionMode mode = ExtractionMode::kDefault;
  float error = 0.0001f;         // convergence threshold of the fits
  std::optional<float> fbHz;     // fixed base frequency; none: found from the contour (auto)
  float alphaPerS = 2.0f;        // phrase time constant, 1/s
  std::string labelPath;         // syllable label file; empty: none
  std::string name = "contour";  // base name: the PAC name line and the syllable table
  std::string filterText;        // the text of the filter file (accent1Hz.fir)
  const BuildVariant* variant = &kCurrentVariant;
};

struct ContourRunResult {
  bool completed = false;     // the run found its final commands
  int status = 0;             // otherwise the console program's exit status (0 or -1)
  std::string pacText;        // the final PAC file, byte for byte as the program writes it
  formats::PacFile commands;  // pacText, read back as the program reads it
  float totalError = 0.0f;    // the mean error the last line prints ("*******total_delta")
  std::string syllableTable;  // the lines a run with labels appends to syl_data.dat
};

// Runs the extraction on records (one per 10 ms frame, as an f0_ascii file holds them;
// numbers that are not finite and a negative F0 are taken as 0, as the reader takes them)
// with the messages on io (log included; none may be null, io.memory is set here). A
// contour of more than kMaxFrames frames gives status -1 with a message on io.err.
ContourRunResult RunOnContour(std::vector<F0Rec> records, const ContourRunOptions& options,
                              RunIo io);

}  // namespace extract
