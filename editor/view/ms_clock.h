// The millisecond clock behind the playback cursor: a steady clock in the program, a
// clock the tests set by hand.
#pragma once

#include <cstdint>

namespace editor {

class MsClock {
 public:
  virtual ~MsClock() = default;
  // Milliseconds since an arbitrary fixed start; never goes back.
  virtual std::int64_t NowMs() const = 0;
};

class SteadyMsClock : public MsClock {
 public:
  std::int64_t NowMs() const override;
};

class ManualMsClock : public MsClock {
 public:
  std::int64_t NowMs() const override { return nowMs; }
  void Advance(std::int64_t ms) { nowMs += ms; }
  std::int64_t nowMs = 0;
};

}  // namespace editor
