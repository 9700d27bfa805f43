/*
 * Scans a clamped window around one frame and stops at the first neighbour that is not strictly
 * larger.
 */
#include "extract/stages/minima.h"

#include <algorithm>

#include "extract/model/types.h"

namespace extract {

bool IsStrictMinimum(std::span<const float> values, int n_f0_start, int n_f0_stop, int n_frames,
                     int half, int k, std::FILE* out, const BuildVariant& variant) {
  const int lo = std::max({k - half, n_f0_start - 5, 0});
  const int hi =
      std::min({k + half + 1, n_f0_stop + 5, n_frames - 1, static_cast<int>(values.size())});
  // Tested before the range check, so an empty window passes even with k outside values.
  if (lo >= hi) return true;
  if (k < 0 || k >= static_cast<int>(values.size())) return false;
  for (int i = lo; i < hi; ++i) {
    // Negated so that a tie or a NaN also fails.
    if (i != k && !(values[i] > values[k])) {
      if (variant.earlier_messages) Print(out, "Found smaller value at %i\n", i);
      return false;
    }
  }
  return true;
}

}  // namespace extract
