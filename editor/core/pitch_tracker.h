// The built-in pitch tracker (pitch/pitch_tracker.h) under the editor's names, and the
// step between its frames and the editor's F0 table.
#pragma once

#include <cstddef>
#include <vector>

#include "pitch/pitch_tracker.h"

namespace editor {

class F0Table;

using pitch::Autocorrelate;
using pitch::FftAutocorrelator;
using pitch::MedianFilter;
using pitch::PitchFrame;
using pitch::PitchTrackerParams;
using pitch::TrackPitch;

// The parameters held by an F0 table.
PitchTrackerParams ParamsOf(const F0Table& table);

// Fills `table` with the frames of TrackPitch: columns "time" and "f0_hz", one row per
// frame. Returns the number of rows.
std::size_t FillF0Table(F0Table& table, const std::vector<PitchFrame>& frames);

}  // namespace editor
