/*
 * Moves data between the pitch tracker and an F0 table: settings are read out of the table and
 * tracked frames written into it.
 */
#include "core/pitch_tracker.h"

#include <span>

#include "core/f0_table.h"

namespace editor {

PitchTrackerParams ParamsOf(const F0Table& table) {
  PitchTrackerParams p;
  p.minF0Hz = table.minF0Hz;
  p.maxF0Hz = table.maxF0Hz;
  p.timeStepS = table.timeStepS;
  p.voicingThreshold = table.voicingThreshold;
  p.silenceThreshold = table.silenceThreshold;
  p.peakRatio = table.peakRatio;
  p.medianWidth1 = table.medianWidth1;
  p.medianWidth2 = table.medianWidth2;
  return p;
}

std::size_t FillF0Table(F0Table& table, const std::vector<PitchFrame>& frames) {
  // The table's size is set before the loop, which asks for one row per frame; no frames leaves
  // zero rows.
  table.SetColumns(1);
  table.SetRows(frames.size());
  table.SetColumnName(0, "time");
  table.SetColumnName(1, "f0_hz");
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const std::span<double> row = table.Row(k);
    row[0] = frames[k].timeS;
    row[1] = frames[k].f0Hz;
  }
  return frames.size();
}

}  // namespace editor
