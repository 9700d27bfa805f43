#include "io/speech_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>

namespace editor {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::size_t kHeaderBytes = 44;
// Above any real recording; a corrupt rate would make frames of gigabytes.
constexpr std::uint32_t kMaxSamplesPerSecond = 768000;

std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// printf's "%<width>.<decimals>f", independent of the process locale.
std::string Fixed(double value, int decimals, int width = 0) {
  char buf[400];
  const auto [ptr, ec] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  std::string s = ec == std::errc() ? std::string(buf, ptr) : std::string("nan");
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// printf's "%<width>d" of an unsigned 32-bit field.
std::string Int(long long value, int width = 0) {
  std::string s = std::to_string(static_cast<int>(static_cast<std::uint32_t>(value)));
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

CSpeechFrame::CSpeechFrame() : m_report(&std::cout) {}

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
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path + ": cannot open the file");
  Fail("");

  unsigned char h[kHeaderBytes];
  in.read(reinterpret_cast<char*>(h), kHeaderBytes);
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  auto tag = [&](std::size_t offset, const char* want) {
    return got >= offset + 4 && std::equal(want, want + 4, h + offset);
  };
  if (!tag(0, "RIFF")) return Fail(path + ": not a RIFF file");
  if (!tag(8, "WAVE")) return Fail(path + ": not a WAVE file");
  if (!tag(12, "fmt ")) return Fail(path + ": no \"fmt \" chunk at byte 12");
  if (got < 36) return Fail(path + ": header cut short");
  m_formatTag = U16(h + 20);
  m_channels = U16(h + 22);
  m_samplesPerSecond = U32(h + 24);
  m_avgBytesPerSecond = U32(h + 28);
  m_blockAlign = U16(h + 32);
  m_bitsPerSample = U16(h + 34);
  if (m_channels >= 2) {
    *m_report << "CSpeechFrame::ReadWAV cannot read more than 1 channel!\n";
    return Fail(path + ": " + std::to_string(m_channels) +
                " channels; only mono files can be read");
  }
  if (!tag(36, "data")) {
    return Fail(path + ": no \"data\" chunk at byte 36 (only the plain 44-byte header is read)");
  }
  if (m_bitsPerSample != 8 && m_bitsPerSample != 16) {
    *m_report << "CSpeechFrame::ReadWAV cannot read " << m_bitsPerSample
              << " bits per sample (8 or 16 only)!\n";
    return Fail(path + ": " + std::to_string(m_bitsPerSample) +
                " bits per sample; only 8- and 16-bit files can be read");
  }
  if (m_samplesPerSecond == 0 || m_samplesPerSecond > kMaxSamplesPerSecond) {
    *m_report << "CSpeechFrame::ReadWAV cannot read a sampling rate of " << m_samplesPerSecond
              << " Hz!\n";
    return Fail(path + ": sampling rate of " + std::to_string(m_samplesPerSecond) + " Hz; 1 to " +
                std::to_string(kMaxSamplesPerSecond) + " Hz can be read");
  }
  const std::uint32_t declared = U32(h + 40);

  // Never trust the declared size beyond what the file holds.
  const std::streampos dataStart = in.tellg();
  in.seekg(0, std::ios::end);
  const std::streamoff available = in.tellg() - dataStart;
  in.seekg(dataStart);
  const std::uint64_t present =
      std::min<std::uint64_t>(declared, available > 0 ? static_cast<std::uint64_t>(available) : 0);
  std::vector<unsigned char> raw;
  try {
    raw.resize(static_cast<std::size_t>(present));
    // Samples as doubles: four to eight times the data chunk.
    m_samples.reserve(static_cast<std::size_t>(present / (m_bitsPerSample / 8u)));
  } catch (const std::bad_alloc&) {
    return Fail(path + ": " + std::to_string(present) + " bytes of samples do not fit in memory");
  }
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  raw.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  m_dataSize = static_cast<std::int32_t>(
      std::min<std::uint64_t>(declared, std::numeric_limits<std::int32_t>::max()));

  const unsigned bytesPerSample = m_bitsPerSample / 8u;
  const std::uint64_t count = static_cast<std::uint64_t>(raw.size()) / bytesPerSample;
  m_sampleCount = static_cast<unsigned>(count);
  m_lengthS = static_cast<double>(m_sampleCount) / m_samplesPerSecond;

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
  if (raw.size() < declared) {
    r << "Data chunk cut short     : " << raw.size() << " of " << declared << " bytes\n";
  }

  m_samples.resize(m_sampleCount);
  if (m_bitsPerSample == 8) {
    for (unsigned i = 0; i < m_sampleCount; ++i) m_samples[i] = raw[i] / 128.0 - 1.0;
  } else {
    for (unsigned i = 0; i < m_sampleCount; ++i) {
      const auto v = static_cast<std::int16_t>(U16(&raw[2 * static_cast<std::size_t>(i)]));
      m_samples[i] = v / 32768.0;
    }
  }
  return 1;
}

unsigned CSpeechFrame::EnFrame(double lengthS, double shiftS, int windowType) {
  if (m_dataSize == 0) return 0;
  const double lengthSamples = m_samplesPerSecond * lengthS;
  const double shiftSamples = m_samplesPerSecond * shiftS;
  constexpr double kMaxSamples = std::numeric_limits<std::uint32_t>::max();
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
  m_frameCount = m_sampleCount / m_frameShiftSamples;

  const long long needed =
      (static_cast<long long>(m_frameCount) - 1) * m_frameShiftSamples + m_frameLengthSamples;
  m_samplesPadded = needed > static_cast<long long>(m_sampleCount)
                        ? static_cast<unsigned>(needed - m_sampleCount)
                        : 0u;
  m_timePaddedS = static_cast<double>(m_samplesPadded) / m_samplesPerSecond;
  m_samples.resize(m_sampleCount);
  m_samples.resize(static_cast<std::size_t>(m_sampleCount) + m_samplesPadded, 0.0);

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
  m_window.assign(length, 1.0);
  // Periodic forms: the divisor is the length, so the last weight falls short of the first.
  if (windowType == kHamming) {
    for (unsigned i = 0; i < length; ++i) m_window[i] = 0.54 - 0.46 * std::cos(kTwoPi * i / length);
  } else if (windowType == kHann) {
    for (unsigned i = 0; i < length; ++i) m_window[i] = 0.5 - 0.5 * std::cos(kTwoPi * i / length);
  }
  return length;
}

double CSpeechFrame::SampleToTime(unsigned sampleIndex) const {
  return m_samplesPerSecond == 0 ? 0.0 : static_cast<double>(sampleIndex) / m_samplesPerSecond;
}

unsigned CSpeechFrame::FrameToSample(int frameIndex) const {
  return static_cast<unsigned>(frameIndex) * m_frameShiftSamples;
}

}  // namespace editor
