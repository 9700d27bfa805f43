// The recording's F0 track: one row per frame, column 0 the frame time (s), column 1
// F0 in Hz (0 when unvoiced), plus the parameters of the built-in F0 computation.
#pragma once

#include <cstddef>

#include "core/data_table.h"

namespace editor {

class F0Table : public DataTable {
 public:
  static constexpr double kFrameStepS = 0.01;  // one f0_ascii line every 10 ms

  // Back to the defaults below (done also each time an f0_ascii file is read).
  void ResetParameters();

  // F0 of row i in Hz, 0 when unvoiced. Needs at least one value column.
  double F0At(std::size_t i) const { return Row(i)[1]; }

  double minF0Hz = 80.0;
  double maxF0Hz = 420.0;
  double timeStepS = 0.01;
  double voicingThreshold = 0.45;  // corrected autocorrelation needed for voicing
  double silenceThreshold = 0.03;  // frame peak needed, fraction of the recording's peak
  double peakRatio = 0.91;         // fraction of the best correlation opening a region
  int medianWidth1 = 5;
  int medianWidth2 = 0;  // 0: no second median pass
};

}  // namespace editor
