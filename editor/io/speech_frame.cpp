/*
 * Holds one signal and cuts it into frames that are pointers into a single sample array, so
 * nothing is copied per frame. ReadWAV reads the file and passes the audio to TakeAudio, which
 * stores it; EnFrame then pads the array, sets the pointers and calls MakeWindow. Taking new audio
 * drops all frames, so EnFrame has to be called again after it. Whatever resizes the samples must
 * also renew the pointers.
 */
#include "io/speech_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>

#include "formats/wav_file.h"

namespace editor {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// printf's "%<width>.<decimals>f", independent of the process locale.
std::string Fixed(double value, int decimals, int width = 0) {
  // Room for any double at the 5 decimals used here: the largest has 309 digits before the point.
  char buf[400];
  const auto [ptr, ec] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  std::string s = ec == std::errc() ? std::string(buf, ptr) : std::string("nan");
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// printf's "%<width>d" of an unsigned 32-bit field.
std::string Int(long long value, int width = 0) {
  // Values above 2147483647 come out negative, as with "%d": 4294967295 prints as -1.
  std::string s = std::to_string(static_cast<int>(static_cast<std::uint32_t>(value)));
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

CSpeechFrame::CSpeechFrame() : m_report(&std::cout) {}

// Also serves as the reset before new audio, with an empty message. It returns 0 so that a caller
// can fail in one statement. The window, the frame lengths and the format fields keep their old
// values.
int CSpeechFrame::Fail(std::string message) {
  // The frames of an earlier framing point into the samples: they go with them.
  m_frames.clear();
  m_frameCount = 0;
  m_samples.clear();
  m_sampleCount = 0;
  m_lengthS = 0.0;
  m_dataSize = 0;
  m_error = std::move(message);
  return 0;
}

int CSpeechFrame::ReadWAV(const std::string& path) {
  Fail("");
  formats::WavRefusal refusal;
  base::Result<formats::WavAudio> read = formats::Read(path, &refusal);
  if (!read.ok()) {
    using Field = formats::WavRefusal::Field;
    // Only these three causes get a line in the report; the others are told through Error() alone.
    if (refusal.field == Field::kChannels) {
      *m_report << "CSpeechFrame::ReadWAV cannot read more than 1 channel!\n";
    } else if (refusal.field == Field::kBits) {
      *m_report << "CSpeechFrame::ReadWAV cannot read " << refusal.value
                << " bits per sample (8 or 16 only)!\n";
    } else if (refusal.field == Field::kRate) {
      *m_report << "CSpeechFrame::ReadWAV cannot read a sampling rate of " << refusal.value
                << " Hz!\n";
    }
    return Fail(read.message());
  }
  return TakeAudio(std::move(*read), path);
}

int CSpeechFrame::TakeAudio(formats::WavAudio audio, const std::string& path) {
  Fail("");
  m_formatTag = audio.formatTag;
  m_channels = audio.channels;
  m_samplesPerSecond = audio.rateHz;
  m_avgBytesPerSecond = audio.avgBytesPerSecond;
  m_blockAlign = audio.blockAlign;
  m_bitsPerSample = audio.bits;
  // The declared size can exceed what the signed field holds, so it is capped instead of turning
  // negative. EnFrame takes 0 here to mean that no audio is held.
  m_dataSize = static_cast<std::int32_t>(
      std::min<std::uint64_t>(audio.declaredDataBytes, std::numeric_limits<std::int32_t>::max()));
  // Counted before the samples are moved out of audio.
  m_sampleCount = static_cast<unsigned>(audio.samples.size());
  m_lengthS =
      m_samplesPerSecond == 0 ? 0.0 : static_cast<double>(m_sampleCount) / m_samplesPerSecond;
  m_samples = std::move(audio.samples);

  std::ostream& r = *m_report;
  r << "================\n Read wave file \n================\n";
  r << "Wave File Path           : " << path << '\n';
  r << "Format Tag               : " << m_formatTag << '\n';
  r << "Number of Channels       : " << m_channels << '\n';
  r << "Samples per Second       : " << Int(m_samplesPerSecond) << '\n';
  r << "Average Bytes per Second : " << Int(m_avgBytesPerSecond) << '\n';
  r << "Block Alignment          : " << m_blockAlign << '\n';
  r << "Bits per Sample          : " << m_bitsPerSample << '\n';
  r << "Number of Samples        : " << Int(m_sampleCount) << '\n';
  r << "Length                   : " << Fixed(m_lengthS, 5) << " seconds\n";
  if (audio.DataCutShort()) {
    r << "Data chunk cut short     : " << audio.dataBytes << " of " << audio.declaredDataBytes
      << " bytes\n";
  }
  return 1;
}

unsigned CSpeechFrame::EnFrame(double lengthS, double shiftS, int windowType) {
  if (m_dataSize == 0) return 0;
  const double lengthSamples = m_samplesPerSecond * lengthS;
  const double shiftSamples = m_samplesPerSecond * shiftS;
  constexpr double kMaxSamples = std::numeric_limits<std::uint32_t>::max();
  // The negated tests also catch NaN, for which every comparison is false. A shift of at least one
  // sample keeps the division below from being by zero, and the upper limits keep the casts to
  // unsigned in range.
  if (!(shiftSamples >= 1.0) || !(lengthSamples >= 0.0) || shiftSamples > kMaxSamples ||
      lengthSamples > kMaxSamples) {
    *m_report << "CSpeechFrame::EnFrame: frame shift below one sample or length out of range!\n";
    return 0;
  }
  m_frames.clear();
  m_frameLengthS = lengthS;
  m_frameShiftS = shiftS;
  m_frameLengthSamples = static_cast<unsigned>(lengthSamples);
  m_frameShiftSamples = static_cast<unsigned>(shiftSamples);
  // One frame per whole shift, even where the last ones run past the signal. With 1000 samples,
  // shift 160 and length 640 there are 6 frames; they need 5 * 160 + 640 = 1440 samples, so 440
  // zeros are added.
  m_frameCount = m_sampleCount / m_frameShiftSamples;

  // Signed 64-bit arithmetic, because a signal shorter than one shift has no frames and the count
  // minus 1 is then -1.
  const long long needed =
      (static_cast<long long>(m_frameCount) - 1) * m_frameShiftSamples + m_frameLengthSamples;
  m_samplesPadded = needed > static_cast<long long>(m_sampleCount)
                        ? static_cast<unsigned>(needed - m_sampleCount)
                        : 0u;
  m_timePaddedS = static_cast<double>(m_samplesPadded) / m_samplesPerSecond;
  // Cut back to the signal first, which drops the padding of an earlier framing.
  m_samples.resize(m_sampleCount);
  m_samples.resize(static_cast<std::size_t>(m_sampleCount) + m_samplesPadded, 0.0);

  // Pointers are taken only after the last resize, which may move the array.
  m_frames.resize(m_frameCount);
  for (unsigned i = 0; i < m_frameCount; ++i) {
    m_frames[i] = m_samples.data() + static_cast<std::size_t>(i) * m_frameShiftSamples;
  }
  MakeWindow(windowType);

  std::ostream& r = *m_report;
  r << "=========\n EnFrame \n=========\n";
  r << "Frame length            = " << Fixed(m_frameLengthS, 5, 10) << " seconds\n";
  r << "Frame shift             = " << Fixed(m_frameShiftS, 5, 10) << " seconds\n";
  r << "Frame length            = " << Int(m_frameLengthSamples, 10) << " samples\n";
  r << "Frame shift             = " << Int(m_frameShiftSamples, 10) << " samples\n";
  r << "Number of frames        = " << Int(m_frameCount, 10) << " frames\n";
  r << "Number of sample padded = " << Int(m_samplesPadded, 10) << " samples\n";
  r << "Time padded             = " << Fixed(m_timePaddedS, 5, 10) << " seconds\n";
  return m_frameCount;
}

unsigned CSpeechFrame::MakeWindow(int windowType) {
  const unsigned length = m_frameLengthSamples;
  if (length == 0) return 0;
  m_windowType = windowType;
  // All ones is already the rectangular window, so an unknown type needs no branch of its own.
  m_window.assign(length, 1.0);
  // Periodic forms: the divisor is the length, so the last weight falls short of the first.
  if (windowType == kHamming) {
    for (unsigned i = 0; i < length; ++i) m_window[i] = 0.54 - 0.46 * std::cos(kTwoPi * i / length);
  } else if (windowType == kHann) {
    // For a length of 4 the weights are 0, 0.5, 1, 0.5.
    for (unsigned i = 0; i < length; ++i) m_window[i] = 0.5 - 0.5 * std::cos(kTwoPi * i / length);
  }
  return length;
}

// The rate is 0 until audio has been taken, hence the test before dividing.
double CSpeechFrame::SampleToTime(unsigned sampleIndex) const {
  return m_samplesPerSecond == 0 ? 0.0 : static_cast<double>(sampleIndex) / m_samplesPerSecond;
}

// The index must not be negative, since the cast would wrap it. With a shift of 160, frame 3
// starts at sample 480.
unsigned CSpeechFrame::FrameToSample(int frameIndex) const {
  return static_cast<unsigned>(frameIndex) * m_frameShiftSamples;
}

}  // namespace editor
