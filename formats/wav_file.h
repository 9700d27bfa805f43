// WAV recordings: mono RIFF/WAVE files with the canonical 44-byte header and 8- or 16-bit
// PCM samples, read into doubles in [-1, 1).
//
// Checks, in this order; the first that fails gives the error: the "RIFF", "WAVE" and
// "fmt " tags at bytes 0, 8 and 12; 36 header bytes present; one channel; the "data" tag
// at byte 36; 8 or 16 bits per sample; a sampling rate of 1 to kMaxSamplesPerSecond Hz.
// A data chunk that declares more bytes than the file holds is read as far as it goes,
// an odd last byte of 16-bit data is dropped, and anything after the declared data is
// ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats {

// Above any real recording; a corrupt rate would make analysis frames of gigabytes.
inline constexpr std::uint32_t kMaxSamplesPerSecond = 768000;
// The header, then the most a 32-bit data size can declare: the largest file whose
// samples the header can describe.
inline constexpr std::size_t kWavHeaderBytes = 44;
inline constexpr std::size_t kMaxWavFileBytes = kWavHeaderBytes + 0xFFFFFFFFull;

struct WavAudio {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t rateHz = 0;  // samples per second
  std::uint32_t avgBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bits = 0;               // per sample: 8 (unsigned) or 16 (signed)
  std::uint32_t declaredDataBytes = 0;  // the data chunk's size field
  std::size_t dataBytes = 0;            // bytes of the data chunk the file holds
  std::vector<double> samples;          // dataBytes / (bits / 8) values in [-1, 1)

  bool DataCutShort() const { return dataBytes < declaredDataBytes; }
};

// A header value the reader does not take, for callers that echo the refusal in words of
// their own: which field, and the value found.
struct WavRefusal {
  enum class Field { kNone, kChannels, kBits, kRate };
  Field field = Field::kNone;
  std::uint32_t value = 0;
};

// The recording in bytes; name prefixes every message. Errors (kBadData unless noted):
// "<name>: not a RIFF file", "<name>: not a WAVE file", "<name>: no "fmt " chunk at byte
// 12", "<name>: header cut short", "<name>: <n> channels; only mono files can be read",
// "<name>: no "data" chunk at byte 36 (only the plain 44-byte header is read)", "<name>:
// <n> bits per sample; only 8- and 16-bit files can be read", "<name>: sampling rate of
// <n> Hz; 1 to 768000 Hz can be read", and (kTooLarge) "<name>: <n> bytes of samples do not
// fit in memory". After a refused channel count, sample width or rate, refusal (when
// given) says which; else its field is kNone.
base::Result<WavAudio> Parse(std::string_view bytes, const std::string& name,
                             WavRefusal* refusal = nullptr);

// The file at path, up to kMaxWavFileBytes, through Parse. Errors besides those of Parse:
// "<path>: cannot open the file" (kNotFound when it does not exist, else kIo; also for a
// folder) and "<path> is too large" (kTooLarge).
base::Result<WavAudio> Read(const std::string& path, WavRefusal* refusal = nullptr);

}  // namespace formats
