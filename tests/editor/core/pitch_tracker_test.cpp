/*
 * Checks pitch tracking stage by stage: autocorrelation, median smoothing, whole tracks, and the
 * copy of the frames into an F0Table. The test signals are synthetic with a known period at 16
 * kHz, where the default 10 ms step is 160 samples and a lag of L samples stands for 16000 / L Hz.
 * An F0 of 0 marks an unvoiced frame, and the median filter also takes 0 for values beyond the
 * ends. Input or settings that allow no frames give an empty track.
 */
#include "core/pitch_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/f0_table.h"

using editor::MedianFilter;
using editor::PitchFrame;
using editor::PitchTrackerParams;
using editor::TrackPitch;
using testing::ElementsAreArray;

namespace {

constexpr double kFs = 16000.0;

// A band-limited periodic signal of `periodSamples` (may be fractional): ten harmonics
// falling off as 1/h, scaled to `amplitude` peak-ish, for `seconds`.
std::vector<double> Harmonic(double periodSamples, double seconds, double amplitude = 0.5) {
  std::vector<double> x(static_cast<std::size_t>(seconds * kFs));
  for (std::size_t t = 0; t < x.size(); ++t) {
    double v = 0.0;
    // At 421 Hz, the highest F0 used, the tenth harmonic is near 4210 Hz, below half the sampling
    // rate, so nothing aliases.
    for (int h = 1; h <= 10; ++h) v += std::sin(2 * M_PI * h * t / periodSamples) / h;
    // This sum of sines stays below 1.86, so dividing by 1.9 keeps the samples within amplitude.
    x[t] = amplitude * v / 1.9;
  }
  return x;
}

// Used to print the whole track when the step test fails.
std::vector<double> F0s(const std::vector<PitchFrame>& frames) {
  std::vector<double> f;
  for (const PitchFrame& p : frames) f.push_back(p.f0Hz);
  return f;
}

}  // namespace

TEST(Autocorrelate, EqualsTheDirectSum) {
  // A fixed seed makes a failure repeatable.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t n : {1u, 2u, 3u, 5u, 64u, 600u, 1025u}) {
    SCOPED_TRACE(n);
    std::vector<double> x(n);
    for (double& v : x) v = u(gen);
    const std::vector<double> r = editor::Autocorrelate(x);
    ASSERT_EQ(r.size(), n);
    for (std::size_t k = 0; k < n; ++k) {
      double direct = 0.0;
      for (std::size_t j = 0; j + k < n; ++j) direct += x[j] * x[j + k];
      // Rounding errors add up with the number of terms, so the tolerance grows with n.
      ASSERT_NEAR(r[k], direct, 1e-10 * (1.0 + static_cast<double>(n))) << "lag " << k;
    }
  }
  editor::FftAutocorrelator ac(600);
  // Without wrap-around, 600 samples need at least 2 * 600 - 1 = 1199 points, and 2048 is the next
  // power of two. In a shorter transform products from the end of the frame would fold onto other
  // lags.
  EXPECT_EQ(ac.FftLength(), 2048u);
}

TEST(MedianFilter, RunningMedianWithZerosOutside) {
  struct Case {
    const char* name;
    std::vector<double> in;
    int width;
    std::vector<double> out;
  };
  // The window is centred on each value. In the lone gap case the first frame sees 0, 0, 100, 101,
  // 102 and gives 100; the gap sees 101, 102, 0, 104, 105 and gives 102. An even width is raised
  // by one, so 4 works as 5. In a window of 9 over two values the zeros outnumber them and win.
  const Case cases[] = {
      {"lone voiced frame goes", {0, 0, 0, 100, 0, 0, 0}, 5, {0, 0, 0, 0, 0, 0, 0}},
      {"lone gap is filled",
       {100, 101, 102, 0, 104, 105, 106},
       5,
       {100, 100, 101, 102, 104, 104, 104}},
      {"first frame needs two voiced after it", {100, 100, 100, 100}, 5, {100, 100, 100, 100}},
      {"ends see zeros", {100, 100, 0, 100}, 5, {0, 100, 100, 0}},
      {"even width takes one more", {100, 100, 0, 0, 100}, 4, {0, 0, 100, 0, 0}},
      {"width 3", {5, 1, 4, 2, 3}, 3, {1, 4, 2, 3, 2}},
      {"width 1 changes nothing", {5, 1, 4}, 1, {5, 1, 4}},
      {"width 0 changes nothing", {5, 1, 4}, 0, {5, 1, 4}},
      {"window wider than the values", {7, 8}, 9, {0, 0}},
      {"empty", {}, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> v = c.in;
    MedianFilter(v, c.width);
    EXPECT_THAT(v, ElementsAreArray(c.out));
  }
}

TEST(TrackPitch, FindsTheF0OfPeriodicSignals) {
  for (double f0 : {85.0, 110.0, 150.0, 220.0, 300.0, 400.0}) {
    SCOPED_TRACE(f0);
    const auto frames = TrackPitch(Harmonic(kFs / f0, 1.0), kFs, PitchTrackerParams{});
    ASSERT_EQ(frames.size(), 100u);
    // Away from the ends, every frame is voiced and within one lag step of the truth.
    const double lag = kFs / f0;
    // Adding 3 on the left avoids an unsigned subtraction, which would wrap for a very short
    // track. The bounds are one lag either way: 150 Hz has a lag of 106.67 samples, which allows
    // about 148.6 to 151.4 Hz.
    for (std::size_t k = 3; k + 3 < frames.size(); ++k) {
      ASSERT_GT(frames[k].f0Hz, kFs / (lag + 1.0)) << "frame " << k;
      ASSERT_LT(frames[k].f0Hz, kFs / (lag - 1.0)) << "frame " << k;
      EXPECT_GT(frames[k].strength, 0.9);
      EXPECT_DOUBLE_EQ(frames[k].timeS, 0.01 * static_cast<double>(k));
    }
  }
}

TEST(TrackPitch, LagLimitsAt16kHz) {
  // Lags 38 .. 200: a period of 39 samples is the highest F0 that comes out, 38 gives
  // 421 Hz (>= 420) and 200 gives exactly 80 Hz: both unvoiced.
  struct Case {
    double period;
    double f0;
  };
  for (const Case c :
       {Case{39, 16000.0 / 39}, Case{38, 0.0}, Case{199, 16000.0 / 199}, Case{200, 0.0}}) {
    SCOPED_TRACE(c.period);
    const auto frames = TrackPitch(Harmonic(c.period, 0.5), kFs, PitchTrackerParams{});
    // Frame 25 is at 0.25 s, the middle of the signal. The periods are whole samples, so the F0 is
    // expected exactly and not just within one lag.
    EXPECT_DOUBLE_EQ(frames[25].f0Hz, c.f0);
  }
}

TEST(TrackPitch, QuietFramesAreUnvoiced) {
  // 0.5 s at full level, then the same signal at 2 % and then at 6 % of that level.
  std::vector<double> x = Harmonic(100, 0.5, 0.9);
  // The 2 % part has to fall under the voicing limit and the 6 % part has to clear it. All three
  // parts share the period of 100 samples, 160 Hz, and frames 25, 75 and 125 lie in their middles.
  const std::vector<double> soft = Harmonic(100, 0.5, 0.9 * 0.02);
  const std::vector<double> medium = Harmonic(100, 0.5, 0.9 * 0.06);
  x.insert(x.end(), soft.begin(), soft.end());
  x.insert(x.end(), medium.begin(), medium.end());
  const auto frames = TrackPitch(x, kFs, PitchTrackerParams{});
  ASSERT_EQ(frames.size(), 150u);
  EXPECT_DOUBLE_EQ(frames[25].f0Hz, 160.0);
  EXPECT_DOUBLE_EQ(frames[75].f0Hz, 0.0);
  // 0.02 is the soft level divided by the full one, so intensity is relative to the loud part.
  EXPECT_NEAR(frames[75].intensity, 0.02, 0.002);
  EXPECT_DOUBLE_EQ(frames[125].f0Hz, 160.0);
}

TEST(TrackPitch, ShowsAnF0StepWhereItHappens) {
  // 110 Hz up to 0.5 s, 220 Hz after: row k describes the time k x 10 ms.
  std::vector<double> x = Harmonic(kFs / 110, 0.5);
  const std::vector<double> high = Harmonic(kFs / 220, 0.5);
  x.insert(x.end(), high.begin(), high.end());
  const auto frames = TrackPitch(x, kFs, PitchTrackerParams{});
  // 165 Hz lies midway between the two tones, and unvoiced frames count as not yet high. If no
  // frame were high, the index would end at the track length and fail the check.
  std::size_t firstHigh = 0;
  while (firstHigh < frames.size() && frames[firstHigh].f0Hz < 165.0) ++firstHigh;
  EXPECT_NEAR(static_cast<double>(firstHigh), 50.0, 1.0) << testing::PrintToString(F0s(frames));
}

TEST(TrackPitch, DegenerateInput) {
  const PitchTrackerParams defaults;
  EXPECT_TRUE(TrackPitch({}, kFs, defaults).empty());
  // One sample short of a 160-sample step, so there is no frame.
  EXPECT_TRUE(TrackPitch(std::vector<double>(159, 0.1), kFs, defaults).empty());
  // The partial last step is dropped.
  EXPECT_EQ(TrackPitch(std::vector<double>(16159, 0.0), kFs, defaults).size(), 100u);
  // Silence and a constant signal: no correlation, no F0, nothing undefined.
  for (double level : {0.0, 0.3}) {
    for (const PitchFrame& f : TrackPitch(std::vector<double>(8000, level), kFs, defaults)) {
      EXPECT_EQ(f.f0Hz, 0.0);
      // In silence a normalised correlation is zero over zero; a NaN from that would fail here.
      EXPECT_TRUE(std::isfinite(f.strength));
    }
  }
  PitchTrackerParams bad = defaults;
  // The longest lag is the sampling rate over minF0Hz, which has no finite value at 0.
  bad.minF0Hz = 0.0;
  EXPECT_TRUE(TrackPitch(Harmonic(100, 0.1), kFs, bad).empty());
  bad = defaults;
  // At 16 kHz this step is 0.016 of a sample, too short to move from one frame to the next.
  bad.timeStepS = 1e-6;
  EXPECT_TRUE(TrackPitch(Harmonic(100, 0.1), kFs, bad).empty());
  EXPECT_TRUE(TrackPitch(Harmonic(100, 0.1), 0.0, defaults).empty());
}

TEST(FillF0Table, NamesColumnsAndCopiesRows) {
  editor::F0Table table;
  const std::vector<PitchFrame> frames = {{0.0, 0.0, 0.1, 0.2}, {0.01, 123.0, 0.9, 0.95}};
  EXPECT_EQ(editor::FillF0Table(table, frames), 2u);
  // Time is column 0 but does not count as a value column. The last two numbers of each frame get
  // no column.
  EXPECT_EQ(table.ValueColumnCount(), 1);
  EXPECT_EQ(table.ColumnName(0), "time");
  EXPECT_EQ(table.ColumnName(1), "f0_hz");
  EXPECT_DOUBLE_EQ(table.TimeAt(1), 0.01);
  EXPECT_DOUBLE_EQ(table.F0At(1), 123.0);
}
