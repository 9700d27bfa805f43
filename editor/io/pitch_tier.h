// The model contour as a PitchTier file (formats/pitch_tier.h), for resynthesis by Praat: N points
// at equally spaced times from xmin on (step (xmax - xmin) / N), each the model's F0 in Hz.
#pragma once

#include <iostream>
#include <ostream>
#include <string>

#include "core/model_params.h"
#include "io/file_result.h"

namespace editor {

// The file's text. n >= 1.
std::string FormatPitchTier(const ModelParams& params, int n, double xmin, double xmax);

// Writes the PitchTier to path (replacing it only once the whole file is written).
// Status 0 when n < 1 (no file, no message) or when the file cannot be written: then
// "Cannot open file <path>!" goes to out and into message.
FileResult WritePitchTier(const std::string& path, const ModelParams& params, int n, double xmin,
                          double xmax, std::ostream& out = std::cout);

}  // namespace editor
