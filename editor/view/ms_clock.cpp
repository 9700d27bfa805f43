/*
 * Reads the standard steady clock, cut down to whole milliseconds.
 */
#include "view/ms_clock.h"

#include <chrono>

namespace editor {

std::int64_t SteadyMsClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace editor
