// Built-in pitch tracker: short-term autocorrelation corrected for the analysis window.
//
// A signal at another rate than the analysis rate is first resampled to it (libsoxr), so
// that a recording gives the same voicing whatever rate it was stored at.
// Stages, per frame of three periods of the lowest F0, one frame per time step:
//  1. the frame peak against the recording's peak (level test);
//  2. mean removal and a periodic Hann window;
//  3. the autocorrelation through a real FFT, divided by the window's own autocorrelation;
//  4. voicing: a corrected correlation above the voicing threshold inside the lag range;
//  5. the peak pick: the best lag inside the first group of lags that reach `peakRatio` of
//     the best correlation, so that a period wins over its multiples;
//  6. one or two running medians over the F0 contour.
// Frame k is centred on k x time step, so row k describes the time it is stamped with,
// as line k of an f0_ascii file does.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace pitch {

struct PitchTrackerParams {
  double minF0Hz = 80.0;            // frame length 3 / minF0Hz; longest lag
  double maxF0Hz = 420.0;           // shortest lag
  double timeStepS = 0.01;          // frame shift
  double voicingThreshold = 0.45;   // corrected correlation needed for voicing
  double silenceThreshold = 0.03;   // frame peak needed, fraction of the recording's peak
  double peakRatio = 0.91;          // fraction of the best correlation that opens a region
  int medianWidth1 = 5;             // first median pass; < 2: none
  int medianWidth2 = 0;             // second median pass; < 2: none
  double analysisRateHz = 16000.0;  // rate the frames are analysed at; 0: the signal's own
};

// One analysis frame.
struct PitchFrame {
  double timeS = 0.0;      // frame centre, k x time step
  double f0Hz = 0.0;       // 0 when unvoiced (after the median passes)
  double intensity = 0.0;  // frame peak / recording peak, 0..1
  double strength = 0.0;   // corrected correlation at the chosen lag (voiced) or the best
                           // one in the lag range (unvoiced), clipped to 0..1
};

// Linear autocorrelation r[k] = sum_j x[j] x[j + k], k = 0 .. n - 1, of frames of n
// samples, through a real FFT of length 2P (P the smallest power of two >= n). Holds
// its FFT plan and buffers, so one object serves all frames of a recording.
class FftAutocorrelator {
 public:
  explicit FftAutocorrelator(std::size_t n);
  ~FftAutocorrelator();
  FftAutocorrelator(const FftAutocorrelator&) = delete;
  FftAutocorrelator& operator=(const FftAutocorrelator&) = delete;

  // frame and r hold n values each.
  void Compute(std::span<const double> frame, std::span<double> r);
  std::size_t FftLength() const { return m_fftLength; }

 private:
  struct Plan;
  std::size_t m_n;
  std::size_t m_fftLength;
  std::unique_ptr<Plan> m_plan;
};

// r[0 .. n - 1] of `frame` (n = frame.size()).
std::vector<double> Autocorrelate(std::span<const double> frame);

// Replaces the values by their running median over `width` values (width + 1 when even);
// neighbours outside the array count as 0. Does nothing when width < 2.
void MedianFilter(std::span<double> values, int width);

// Tracks F0 over `signal` (samples in [-1, 1]) at `fs` Hz, analysed at
// params.analysisRateHz (the signal resampled when fs differs). One frame per time step,
// for k = 0 .. n / (rate x time step) - 1 with n samples at the analysis rate (a partial
// last step is dropped); empty when the parameters cannot frame the signal (fs, time
// step or minF0Hz not positive, the highest F0 not below half the analysis rate).
std::vector<PitchFrame> TrackPitch(std::span<const double> signal, double fs,
                                   const PitchTrackerParams& params);

}  // namespace pitch
