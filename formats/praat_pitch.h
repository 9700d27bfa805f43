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
// Only the domain, the frame count, step and first time, the ceiling and each frame's
// intensity and first candidate are read. Praat's short text form (the same values, one
// per line, without names) and its binary form ("ooBinaryFile", big-endian numbers) are
// read as well. Frame headers are "frames [k]:" or, from older Praat versions,
// "frame [k]:". Lines end at LF, CRLF or CR; UTF-16 text with its byte-order mark is
// decoded (text_encoding.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "formats/f0_ascii.h"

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
  std::optional<double> x1S;        // time of the first frame, when the file gives it
  std::optional<double> dxS;        // frame step, when the file gives it (above 0)
  std::optional<double> xmaxS;      // end of the domain, when the file gives it
  std::optional<double> ceilingHz;  // frequencies from here up count as unvoiced
  std::vector<Frame> frames;        // nx frames
};

// The contour as f0_ascii lines, line k at k * 0.01 s: "F0 voicing intensity*10000
// strength", values through single precision. A Pitch of 10 ms frames (or one that gives
// no step) is written one frame per line after round(x1 / 0.01) unvoiced lines, as it has
// always been converted. Any other step takes Praat's value at each line's time: the
// nearest frame's F0, interpolated linearly towards its other neighbour when both are
// voiced, unvoiced when the nearest frame is or when the time lies outside the frames;
// intensity and strength come from the nearest frame. Lines run to xmax then.
std::vector<F0AsciiFrame> F0AsciiFramesOf(const Pitch& pitch);

// Reads the frames. Fails (kBadData) with "<name>: not a Pitch file (no frame count
// "nx = ")", "<name>: the file ends before its <nx> frames" (more frames than lines),
// "<name>: first frame time x1 out of range" (no number, negative or above a day),
// "<name>: the file ends before frame <k> of <nx>" or "<name>:<line>: frame <k> is not in
// the Pitch layout" (a value missing, no number or beyond single precision).
base::Result<Pitch> Parse(std::string_view text, const std::string& name);

// Parse of the file at path; the errors of base::ReadWholeFile when it cannot be read.
base::Result<Pitch> Read(const std::string& path);

}  // namespace formats::praat_pitch
