// The editor's own F0 for a recording without an F0 file, and f0_ascii lines made from it.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <vector>

#include "core/f0_table.h"
#include "core/pitch_tracker.h"
#include "io/speech_frame.h"

namespace editor {

// Tracks F0 over the signal of `speech` (read with ReadWAV) with the parameters of
// `table`, and replaces the table's content by one row per 10 ms step: columns "time"
// and "f0_hz", F0 0 when unvoiced. Row k is at k x time step and describes the signal
// around that time. The framing and window of `speech` are left as they were. Writes
// "Start computing..." and "End computing! (elapsed %f secs)" to `report`. Returns the
// number of rows; `frames`, when given, receives the full analysis of each row.
std::size_t ComputeF0(F0Table& table, const CSpeechFrame& speech, std::ostream& report,
                      std::vector<PitchFrame>* frames = nullptr);

// Writes one f0_ascii line per frame, "%f %f %f %f": F0 in Hz (0 when unvoiced), the
// voicing flag (1 or 0), the intensity x 10000 (the scale of Praat's frame intensity in
// the editor's Pitch conversion) and the voicing strength.
void WriteF0Ascii(std::ostream& out, const std::vector<PitchFrame>& frames);

}  // namespace editor
