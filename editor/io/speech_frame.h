// The waveform of the open recording and its analysis frames.
//
// ReadWAV reads a mono RIFF/WAVE file with the canonical 44-byte header and 8- or 16-bit
// samples into doubles in [-1, 1) (formats::Read of formats/wav_file.h). EnFrame cuts the signal
// into overlapping frames (views into one zero-padded sample array) and makes the analysis window.
// Each operation writes a short report to the report stream (standard output unless set otherwise).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "formats/wav_file.h"

namespace editor {

class CSpeechFrame {
 public:
  static constexpr int kRectangular = 0;
  static constexpr int kHamming = 1;
  static constexpr int kHann = 2;

  CSpeechFrame();
  virtual ~CSpeechFrame() = default;
  // Frames point into the object's own samples: copies would share them.
  CSpeechFrame(const CSpeechFrame&) = delete;
  CSpeechFrame& operator=(const CSpeechFrame&) = delete;

  // Reads the WAV file at `path`. Returns 1 when read, 0 on failure (file missing, a tag
  // that does not match, two or more channels, a sampling rate of 0 or above 768 kHz, or a sample
  // width other than 8 and 16 bits). After a failure no samples are held and Error() says why. A
  // data chunk that is cut short is read as far as it goes (the report says so).
  int ReadWAV(const std::string& path);

  // Holds `audio`, read from `path` by formats::Read or Parse, as ReadWAV would, with the
  // same report. Returns 1.
  int TakeAudio(formats::WavAudio audio, const std::string& path);

  // Frames the signal: frames of `lengthS` seconds every `shiftS` seconds, window of
  // `windowType`. Returns the number of frames; 0 when no file has been read or the
  // shift is shorter than one sample (nothing changes then).
  unsigned EnFrame(double lengthS, double shiftS, int windowType);

  // Replaces the window by one of `windowType` (0 rectangular, 1 Hamming, 2 Hann, others
  // rectangular) over the frame length. Returns the window length; 0 when no frame
  // length is set.
  unsigned MakeWindow(int windowType);

  double SampleToTime(unsigned sampleIndex) const;
  unsigned FrameToSample(int frameIndex) const;
  int GetWindowType() const { return m_windowType; }

  // Why the last ReadWAV failed; empty after a success.
  const std::string& Error() const { return m_error; }
  void SetReportStream(std::ostream* report) { m_report = report; }

  // The signal (N samples, padding excluded) and the padded array.
  std::span<const double> Signal() const { return {m_samples.data(), m_sampleCount}; }
  std::span<const double> PaddedSamples() const { return m_samples; }
  // Frame i (0 <= i < FrameCount()): FrameLengthSamples() values.
  std::span<const double> Frame(std::size_t i) const {
    return {m_frames.at(i), m_frameLengthSamples};
  }
  std::span<const double> Window() const { return m_window; }

  unsigned FrameCount() const { return m_frameCount; }
  double FrameLengthS() const { return m_frameLengthS; }
  double FrameShiftS() const { return m_frameShiftS; }
  double TimePaddedS() const { return m_timePaddedS; }
  unsigned FrameLengthSamples() const { return m_frameLengthSamples; }
  unsigned FrameShiftSamples() const { return m_frameShiftSamples; }
  unsigned SamplesPadded() const { return m_samplesPadded; }
  std::uint16_t FormatTag() const { return m_formatTag; }
  std::uint16_t Channels() const { return m_channels; }
  std::uint32_t SamplesPerSecond() const { return m_samplesPerSecond; }
  std::uint32_t AvgBytesPerSecond() const { return m_avgBytesPerSecond; }
  std::uint16_t BlockAlign() const { return m_blockAlign; }
  std::uint16_t BitsPerSample() const { return m_bitsPerSample; }
  unsigned SampleCount() const { return m_sampleCount; }
  double LengthS() const { return m_lengthS; }
  unsigned WindowLength() const { return static_cast<unsigned>(m_window.size()); }
  std::int32_t DataSize() const { return m_dataSize; }

 private:
  int Fail(std::string message);

  std::vector<double> m_window;
  unsigned m_frameCount = 0;
  double m_frameLengthS = 0.0;
  double m_frameShiftS = 0.0;
  double m_timePaddedS = 0.0;
  unsigned m_frameLengthSamples = 0;
  unsigned m_frameShiftSamples = 0;
  unsigned m_samplesPadded = 0;
  std::vector<const double*> m_frames;
  std::vector<double> m_samples;
  std::uint16_t m_formatTag = 0;
  std::uint16_t m_channels = 0;
  std::uint32_t m_samplesPerSecond = 0;
  std::uint32_t m_avgBytesPerSecond = 0;
  std::uint16_t m_blockAlign = 0;
  std::uint16_t m_bitsPerSample = 0;
  unsigned m_sampleCount = 0;
  double m_lengthS = 0.0;
  int m_windowType = 0;
  std::int32_t m_dataSize = 0;

  std::string m_error;
  std::ostream* m_report;
};

}  // namespace editor
