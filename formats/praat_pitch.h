// Reader of Praat Pitch objects in the long text format:
//   nx = 2
//   x1 = 0.02
//   frames []:
//       frames [1]:
//           intensity = 0.5
//           nCandidates = 1
//           candidates []:
//               candidates [1]:
//                   frequency = 110
//                   strength = 0.9
// Only the frame count, the time of the first frame and each frame's intensity and first
// candidate are read. Frame headers are "frames [k]:" or, from older Praat versions,
// "frame [k]:". Lines end at LF, CRLF or CR; UTF-16 text with its byte-order mark is
// decoded (text_encoding.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats::praat_pitch {

// Latest first-frame time accepted (one day), which bounds what a reader of the file may
// allocate for the time before it.
inline constexpr double kMaxFirstFrameS = 86400.0;

// One frame, through single precision as it has always been converted.
struct Frame {
  float intensity = 0.0f;    // 0 to 1
  float frequencyHz = 0.0f;  // first candidate; 0 when unvoiced
  float strength = 0.0f;     // first candidate
};

struct Pitch {
  std::optional<double> x1S;  // time of the first frame, when the file gives it
  std::vector<Frame> frames;  // nx frames
};

// Reads the frames. Fails (kBadData) with "<name>: not a Pitch file (no frame count
// "nx = ")", "<name>: the file ends before its <nx> frames" (more frames than lines),
// "<name>: first frame time x1 out of range" (no number, negative or above a day),
// "<name>: the file ends before frame <k> of <nx>" or "<name>:<line>: frame <k> is not in
// the Pitch layout" (a value missing, no number or beyond single precision).
base::Result<Pitch> Parse(std::string_view text, const std::string& name);

// Parse of the file at path; the errors of base::ReadWholeFile when it cannot be read.
base::Result<Pitch> Read(const std::string& path);

}  // namespace formats::praat_pitch
