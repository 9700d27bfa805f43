// Short voiced runs tracked an octave off go; real low and high stretches stay.
#include "extract/stages/octave_jumps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace extract {
namespace {

constexpr int kFrames = 400;

// A contour at 180 Hz with a slow rise and fall of 1.5 semitones every second, voiced
// in [first, end) stretches.
std::vector<float> Contour(const std::vector<std::pair<int, int>>& stretches) {
  std::vector<float> f0(kFrames, 0.0f);
  for (const auto& [first, end] : stretches)
    for (int k = first; k < end; ++k)
      f0[k] =
          180.0f * std::pow(2.0f, 0.125f * std::sin(6.2831853f * static_cast<float>(k) / 100.0f));
  return f0;
}

// Multiplies frames [first, end) by factor.
void Scale(std::vector<float>& f0, int first, int end, float factor) {
  for (int k = first; k < end; ++k) f0[k] *= factor;
}

std::vector<int> ClearedFrames(std::vector<float> f0) {
  const std::vector<float> before = f0;
  std::vector<F0Rec> records(f0.size());
  for (std::size_t k = 0; k < f0.size(); ++k) records[k] = F0Rec{f0[k], f0[k] > 0.0f ? 1.0f : 0.0f};
  const int cleared = ClearOctaveRuns(records, f0, nullptr);
  std::vector<int> frames;
  for (std::size_t k = 0; k < f0.size(); ++k) {
    if (f0[k] == before[k]) continue;
    EXPECT_EQ(f0[k], 0.0f) << k;
    EXPECT_EQ(records[k].voicing, 0.0f) << k;
    frames.push_back(static_cast<int>(k));
  }
  EXPECT_EQ(cleared, static_cast<int>(frames.size()));
  return frames;
}

std::vector<int> Range(int first, int end) {
  std::vector<int> r;
  for (int k = first; k < end; ++k) r.push_back(k);
  return r;
}

TEST(OctaveRuns, ShortRunsAnOctaveOffGoAndRealStretchesStay) {
  struct Case {
    const char* name;
    std::vector<float> f0;
    std::vector<int> cleared;
  };
  std::vector<Case> cases;
  {
    // The last stretch after a pause, halved: 0.25 s.
    std::vector<float> f0 = Contour({{20, 300}, {320, 345}});
    Scale(f0, 320, 345, 0.5f);
    cases.push_back({"last stretch halved", f0, Range(320, 345)});
  }
  {
    // The end of a stretch, halved from one frame to the next.
    std::vector<float> f0 = Contour({{20, 300}});
    Scale(f0, 280, 300, 0.5f);
    cases.push_back({"jump down within a stretch", f0, Range(280, 300)});
  }
  {
    // A jump spread over two frames: the frame half way goes with the run.
    std::vector<float> f0 = Contour({{20, 300}});
    Scale(f0, 280, 281, 0.7f);
    Scale(f0, 281, 300, 0.5f);
    cases.push_back({"jump over two frames", f0, Range(280, 300)});
  }
  {
    // An onset doubled.
    std::vector<float> f0 = Contour({{20, 150}, {170, 300}});
    Scale(f0, 170, 185, 2.0f);
    cases.push_back({"onset doubled", f0, Range(170, 185)});
  }
  {
    // A gradual fall of 10 semitones over 0.15 s, then 0.2 s at the low level: no jump.
    std::vector<float> f0 = Contour({{20, 300}});
    for (int k = 265; k < 300; ++k)
      f0[k] *= std::pow(2.0f, -10.0f / 12.0f * std::min(1.0f, static_cast<float>(k - 265) / 15.0f));
    cases.push_back({"gradual fall", f0, {}});
  }
  {
    // The last stretch after a pause 5 semitones low: within reach of the melody.
    std::vector<float> f0 = Contour({{20, 300}, {320, 345}});
    Scale(f0, 320, 345, std::pow(2.0f, -5.0f / 12.0f));
    cases.push_back({"low last stretch", f0, {}});
  }
  {
    // Halved, but 0.5 s long: the melody there, not a tracking error.
    std::vector<float> f0 = Contour({{20, 300}, {320, 370}});
    Scale(f0, 320, 370, 0.5f);
    cases.push_back({"long stretch halved", f0, {}});
  }
  {
    // Halved, but a third of the voicing.
    std::vector<float> f0 = Contour({{20, 80}, {100, 130}});
    Scale(f0, 100, 130, 0.5f);
    cases.push_back({"large part of the voicing halved", f0, {}});
  }
  {
    // Two octaves low (a quarter): no octave error of the tracker.
    std::vector<float> f0 = Contour({{20, 300}, {320, 345}});
    Scale(f0, 320, 345, 0.25f);
    cases.push_back({"two octaves low", f0, {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClearedFrames(c.f0), c.cleared);
  }
}

}  // namespace
}  // namespace extract
