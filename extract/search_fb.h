// One trial step of the coordinate search on the base frequency ln Fb.
#pragma once

#include <cstdio>
#include <span>

#include "extract/types.h"

namespace extract {

// Compares target with the full model ln_fb + phr_comp + acc_comp over
// n_f0_start..n_f0_stop (WeightedError with weight): before is the error as ln_fb stands,
// then ln_fb moves by one step of fb_search (up or down) and is kept only if the error
// drops; otherwise it is restored, the direction reverses and after two rejections in a row
// the step halves ("fmin bounced, step reduced to %f\n" on out). after is the error with
// the final ln_fb. The arrays hold n_frames values each.
void SearchFb(float& before, float& after, std::span<const float> target,
              std::span<const float> phr_comp, std::span<const float> acc_comp, float& ln_fb,
              SearchState& fb_search, int n_frames, int n_f0_start, int n_f0_stop,
              std::span<const float> weight, std::FILE* out);

// Search state of ln Fb at the start of a run and of each joint fit: first trial downwards.
SearchState InitialFbSearch();

}  // namespace extract
