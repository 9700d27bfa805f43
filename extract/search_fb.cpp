/*
 * Moves ln_fb by one trial step per call, keeping the step only if the weighted error against
 * target falls. Start from InitialFbSearch and pass the same SearchState to successive calls,
 * because it carries the direction, the step size and the last failure.
 */
#include "extract/search_fb.h"

#include <algorithm>
#include <vector>

#include "extract/model.h"

namespace extract {

SearchState InitialFbSearch() {
  SearchState s;
  s.up = 0;
  s.step = 0.0001f;
  s.failed = 0;
  return s;
}

void SearchFb(float& before, float& after, std::span<const float> target,
              std::span<const float> phr_comp, std::span<const float> acc_comp, float& ln_fb,
              SearchState& fb_search, int n_frames, int n_f0_start, int n_f0_stop,
              std::span<const float> weight, std::FILE* out) {
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(n_frames, 0)),
                                  phr_comp.size(), acc_comp.size()});
  std::vector<float> model(n);
  const auto error_with = [&](float fb) {
    for (std::size_t k = 0; k < n; ++k) model[k] = phr_comp[k] + acc_comp[k] + fb;
    return WeightedError(n_f0_start, n_f0_stop, target, model, weight);
  };

  const float e0 = error_with(ln_fb);
  before = e0;
  const float saved = ln_fb;
  ln_fb = fb_search.up ? ln_fb + fb_search.step : ln_fb - fb_search.step;
  const float e1 = error_with(ln_fb);
  // An equal error counts as a failure too. One failure turns the direction; a second in a row
  // also halves the step, from 0.0001 to 0.00005, and clears the mark.
  if (e1 >= e0) {
    ln_fb = saved;
    fb_search.up = fb_search.up ? 0 : 1;
    if (fb_search.failed == 1) {
      fb_search.step /= 2.0f;
      fb_search.failed = 0;
      std::fprintf(out, "fmin bounced, step reduced to %f\n", fb_search.step);
    } else {
      fb_search.failed = 1;
    }
    after = e0;
  } else {
    fb_search.failed = 0;
    after = e1;
  }
}

}  // namespace extract
