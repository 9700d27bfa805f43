/*
 * Resets the F0 computation parameters, repeating the header's initial values; change both
 * together.
 */
#include "core/f0_table.h"

namespace editor {

void F0Table::ResetParameters() {
  minF0Hz = 80.0;
  maxF0Hz = 420.0;
  timeStepS = 0.01;
  voicingThreshold = 0.45;
  silenceThreshold = 0.03;
  peakRatio = 0.91;
  medianWidth1 = 5;
  medianWidth2 = 0;
}

}  // namespace editor
