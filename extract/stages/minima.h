// The strict-minimum test that places accent commands on hfc and phrase commands on lfc.
#pragma once

#include <cstdio>
#include <span>

#include "extract/model/build_variant.h"

namespace extract {

// True when values[k] is strictly below every other value in lo .. hi - 1, with
// lo = max(k - half, n_f0_start - 5, 0) and hi = min(k + half + 1, n_f0_stop + 5,
// n_frames - 1); an empty window gives true. Frames beyond values count as absent.
// The earlier build prints "Found smaller value at %i\n" on out for the frame that fails.
bool IsStrictMinimum(std::span<const float> values, int n_f0_start, int n_f0_stop, int n_frames,
                     int half, int k, std::FILE* out = nullptr,
                     const BuildVariant& variant = StartVariant());

}  // namespace extract
