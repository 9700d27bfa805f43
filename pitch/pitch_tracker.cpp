#include "pitch/pitch_tracker.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "pitch/resample.h"

namespace pitch {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvTwoPi = 0.15915494309189535;

std::size_t NextPowerOfTwo(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

struct FftAutocorrelator::Plan {
  double* time = nullptr;        // 2P real values
  fftw_complex* freq = nullptr;  // P + 1 bins
  fftw_plan forward = nullptr;
  fftw_plan backward = nullptr;
  ~Plan() {
    if (forward != nullptr) fftw_destroy_plan(forward);
    if (backward != nullptr) fftw_destroy_plan(backward);
    fftw_free(time);
    fftw_free(freq);
  }
};

FftAutocorrelator::FftAutocorrelator(std::size_t n)
    : m_n(n),
      m_fftLength(2 * NextPowerOfTwo(std::max<std::size_t>(n, 1))),
      m_plan(std::make_unique<Plan>()) {
  m_plan->time = fftw_alloc_real(m_fftLength);
  m_plan->freq = fftw_alloc_complex(m_fftLength / 2 + 1);
  if (m_plan->time == nullptr || m_plan->freq == nullptr) throw std::bad_alloc();
  const int len = static_cast<int>(m_fftLength);
  m_plan->forward = fftw_plan_dft_r2c_1d(len, m_plan->time, m_plan->freq, FFTW_ESTIMATE);
  m_plan->backward = fftw_plan_dft_c2r_1d(len, m_plan->freq, m_plan->time, FFTW_ESTIMATE);
  if (m_plan->forward == nullptr || m_plan->backward == nullptr) {
    throw std::runtime_error("FFT plan could not be made");
  }
}

FftAutocorrelator::~FftAutocorrelator() = default;

void FftAutocorrelator::Compute(std::span<const double> frame, std::span<double> r) {
  const std::size_t n = std::min({m_n, frame.size(), r.size()});
  // Zero padding to 2P >= 2n makes the circular correlation the linear one for lags < n.
  std::copy(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n), m_plan->time);
  std::fill(m_plan->time + n, m_plan->time + m_fftLength, 0.0);
  fftw_execute(m_plan->forward);
  for (std::size_t k = 0; k <= m_fftLength / 2; ++k) {
    double* bin = m_plan->freq[k];
    bin[0] = bin[0] * bin[0] + bin[1] * bin[1];
    bin[1] = 0.0;
  }
  fftw_execute(m_plan->backward);
  const double scale = 1.0 / static_cast<double>(m_fftLength);  // FFTW does not normalise
  for (std::size_t k = 0; k < n; ++k) r[k] = m_plan->time[k] * scale;
}

std::vector<double> Autocorrelate(std::span<const double> frame) {
  std::vector<double> r(frame.size());
  if (frame.empty()) return r;
  FftAutocorrelator ac(frame.size());
  ac.Compute(frame, r);
  return r;
}

void MedianFilter(std::span<double> values, int width) {
  if (width < 2 || values.empty()) return;
  const long long window = (width % 2 == 1) ? width : static_cast<long long>(width) + 1;
  const std::size_t h = static_cast<std::size_t>((window - 1) / 2);
  const std::size_t count = values.size();
  std::vector<double> padded(count + 2 * h, 0.0);
  std::copy(values.begin(), values.end(), padded.begin() + static_cast<std::ptrdiff_t>(h));
  std::vector<double> work(2 * h + 1);
  for (std::size_t i = 0; i < count; ++i) {
    std::copy(padded.begin() + static_cast<std::ptrdiff_t>(i),
              padded.begin() + static_cast<std::ptrdiff_t>(i + 2 * h + 1), work.begin());
    std::nth_element(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(h), work.end());
    values[i] = work[h];
  }
}

namespace {

std::vector<PitchFrame> TrackAtOwnRate(std::span<const double> signal, double fs,
                                       const PitchTrackerParams& params) {
  std::vector<PitchFrame> frames;
  if (!(fs > 0.0) || !(params.timeStepS > 0.0) || !(params.minF0Hz > 0.0) ||
      !(params.maxF0Hz > params.minF0Hz)) {
    return frames;
  }
  const double shiftD = std::trunc(fs * params.timeStepS);
  const double lengthD = std::trunc(fs * 3.0 / params.minF0Hz);
  // A frame longer than the recording (or than any sane analysis) cannot be tracked.
  if (shiftD < 1.0 || lengthD < 4.0 || lengthD > 4.0 * static_cast<double>(signal.size()) + 1e6) {
    return frames;
  }
  const std::size_t shift = static_cast<std::size_t>(shiftD);
  const std::size_t n = static_cast<std::size_t>(lengthD);
  const std::size_t count = signal.size() / shift;
  const std::size_t lagMin =
      std::max<std::size_t>(1, static_cast<std::size_t>(fs / params.maxF0Hz));
  const std::size_t lagMax = std::min(n - 1, static_cast<std::size_t>(fs / params.minF0Hz));
  frames.resize(count);
  if (count == 0 || lagMin >= lagMax) return frames;

  // Autocorrelation of the Hann window at lag j / n, normalised to 1 at lag 0.
  std::vector<double> windowCorrection(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double tau = static_cast<double>(j) / static_cast<double>(n);
    windowCorrection[j] =
        (1.0 - tau) * (0.6666666666666666 + 0.3333333333333333 * std::cos(kTwoPi * tau)) +
        std::sin(kTwoPi * tau) * kInvTwoPi;
  }
  std::vector<double> hann(n);
  for (std::size_t j = 0; j < n; ++j) {
    hann[j] = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(j) / static_cast<double>(n));
  }

  double recordingPeak = 0.0;
  for (double x : signal) recordingPeak = std::max(recordingPeak, std::abs(x));
  const double levelFloor = recordingPeak * params.silenceThreshold;

  FftAutocorrelator autocorrelator(n);
  std::vector<double> frame(n);
  std::vector<double> r(n);
  std::vector<double> f0(count);
  const long long half = static_cast<long long>(n / 2);
  const long long size = static_cast<long long>(signal.size());

  for (std::size_t k = 0; k < count; ++k) {
    PitchFrame& out = frames[k];
    out.timeS = static_cast<double>(k * shift) / fs;
    // Centred on k x shift; outside the recording counts as silence.
    const long long start = static_cast<long long>(k * shift) - half;
    double peak = 0.0;
    double sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const long long idx = start + static_cast<long long>(j);
      frame[j] = (idx >= 0 && idx < size) ? signal[static_cast<std::size_t>(idx)] : 0.0;
      peak = std::max(peak, std::abs(frame[j]));
      sum += frame[j];
    }
    out.intensity = recordingPeak > 0.0 ? peak / recordingPeak : 0.0;
    const double mean = sum / static_cast<double>(n);
    for (std::size_t j = 0; j < n; ++j) frame[j] = (frame[j] - mean) * hann[j];
    autocorrelator.Compute(frame, r);
    if (!(r[0] > 0.0)) continue;  // a flat frame has no correlation to speak of

    auto corrected = [&](std::size_t j) { return r[j] / (r[0] * windowCorrection[j]); };
    bool candidate = false;
    double best = 0.0;
    for (std::size_t j = lagMin; j <= lagMax; ++j) {
      const double c = corrected(j);
      if (j > lagMin && j < lagMax && c > params.voicingThreshold) candidate = true;
      best = std::max(best, c);
    }
    out.strength = std::clamp(best, 0.0, 1.0);
    if (!candidate || !(peak > levelFloor)) continue;

    const double open = best * params.peakRatio;
    std::size_t lag = lagMin;
    double lagValue = -1.0;
    bool inRegion = false;
    for (std::size_t j = lagMin; j <= lagMax; ++j) {
      const double c = corrected(j);
      if (!inRegion) {
        if (c > open) {
          inRegion = true;
          lag = j;
          lagValue = c;
        }
      } else if (c <= open) {
        break;
      } else if (c > lagValue) {
        lag = j;
        lagValue = c;
      }
    }
    const double hz = fs / static_cast<double>(lag);
    if (hz >= params.maxF0Hz || hz <= params.minF0Hz) continue;
    f0[k] = hz;
    out.strength = std::clamp(lagValue, 0.0, 1.0);
  }

  MedianFilter(f0, params.medianWidth1);
  MedianFilter(f0, params.medianWidth2);
  for (std::size_t k = 0; k < count; ++k) frames[k].f0Hz = f0[k];
  return frames;
}

}  // namespace

std::vector<PitchFrame> TrackPitch(std::span<const double> signal, double fs,
                                   const PitchTrackerParams& params) {
  const double rate = params.analysisRateHz;
  if (!(rate > 0.0) || rate == fs || !(fs > 0.0)) return TrackAtOwnRate(signal, fs, params);
  if (!(params.maxF0Hz * 2.0 < rate)) return {};
  return TrackAtOwnRate(Resample(signal, fs, rate), rate, params);
}

}  // namespace pitch
