#include "formats/wav_file.h"

#include <algorithm>
#include <new>

#include "base/files.h"

namespace formats {
namespace {

using base::ErrorKind;

std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

base::Status Bad(const std::string& name, const std::string& what) {
  return base::Error(ErrorKind::kBadData, name + ": " + what, what);
}

base::Status Refuse(WavRefusal* refusal, WavRefusal::Field field, std::uint32_t value,
                    const std::string& name, const std::string& what) {
  if (refusal != nullptr) *refusal = {field, value};
  return Bad(name, what);
}

}  // namespace

base::Result<WavAudio> Parse(std::string_view bytes, const std::string& name, WavRefusal* refusal) {
  if (refusal != nullptr) *refusal = {};
  const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t got = bytes.size();
  auto tag = [&](std::size_t offset, std::string_view want) {
    return got >= offset + 4 && bytes.substr(offset, 4) == want;
  };
  if (!tag(0, "RIFF")) return Bad(name, "not a RIFF file");
  if (!tag(8, "WAVE")) return Bad(name, "not a WAVE file");
  if (!tag(12, "fmt ")) return Bad(name, "no \"fmt \" chunk at byte 12");
  if (got < 36) return Bad(name, "header cut short");

  WavAudio audio;
  audio.formatTag = U16(h + 20);
  audio.channels = U16(h + 22);
  audio.rateHz = U32(h + 24);
  audio.avgBytesPerSecond = U32(h + 28);
  audio.blockAlign = U16(h + 32);
  audio.bits = U16(h + 34);
  if (audio.channels >= 2) {
    return Refuse(refusal, WavRefusal::Field::kChannels, audio.channels, name,
                  std::to_string(audio.channels) + " channels; only mono files can be read");
  }
  if (!tag(36, "data")) {
    return Bad(name, "no \"data\" chunk at byte 36 (only the plain 44-byte header is read)");
  }
  if (audio.bits != 8 && audio.bits != 16) {
    return Refuse(
        refusal, WavRefusal::Field::kBits, audio.bits, name,
        std::to_string(audio.bits) + " bits per sample; only 8- and 16-bit files can be read");
  }
  if (audio.rateHz == 0 || audio.rateHz > kMaxSamplesPerSecond) {
    return Refuse(refusal, WavRefusal::Field::kRate, audio.rateHz, name,
                  "sampling rate of " + std::to_string(audio.rateHz) + " Hz; 1 to " +
                      std::to_string(kMaxSamplesPerSecond) + " Hz can be read");
  }
  // A cut header ends before the size field: no data then.
  audio.declaredDataBytes = got >= kWavHeaderBytes ? U32(h + 40) : 0;

  // Never trust the declared size beyond what the file holds.
  const std::size_t available = got > kWavHeaderBytes ? got - kWavHeaderBytes : 0;
  audio.dataBytes = std::min<std::size_t>(audio.declaredDataBytes, available);
  const unsigned bytesPerSample = audio.bits / 8u;
  const std::size_t count = audio.dataBytes / bytesPerSample;
  try {
    audio.samples.resize(count);
  } catch (const std::bad_alloc&) {
    return base::Error(ErrorKind::kTooLarge, name + ": " + std::to_string(audio.dataBytes) +
                                                 " bytes of samples do not fit in memory");
  }
  const unsigned char* data = h + kWavHeaderBytes;
  if (audio.bits == 8) {
    for (std::size_t i = 0; i < count; ++i) audio.samples[i] = data[i] / 128.0 - 1.0;
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      audio.samples[i] = static_cast<std::int16_t>(U16(data + 2 * i)) / 32768.0;
    }
  }
  return audio;
}

base::Result<WavAudio> Read(const std::string& path, WavRefusal* refusal) {
  if (refusal != nullptr) *refusal = {};
  base::Result<std::string> bytes = [&]() -> base::Result<std::string> {
    try {
      return base::ReadWholeFile(path, kMaxWavFileBytes);
    } catch (const std::bad_alloc&) {
      return base::Error(ErrorKind::kTooLarge, path + " is too large");
    }
  }();
  if (!bytes.ok()) {
    if (bytes.status().kind() == ErrorKind::kTooLarge) return bytes.status();
    return base::Error(bytes.status().kind(), path + ": cannot open the file",
                       bytes.status().cause());
  }
  return Parse(*bytes, path, refusal);
}

}  // namespace formats
