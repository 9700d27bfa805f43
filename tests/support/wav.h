// WAV files built byte by byte: a canonical 44-byte PCM header whose every field a test
// may change (to make a file that lies), and silent or given 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// Fields of a canonical 44-byte header; `extra` goes between the format fields and the
// "data" tag, `dataTag` may be changed, and `declaredSize` overrides the data size.
struct WavLayout {
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  std::string fmt = "fmt ";
  std::uint32_t fmtSize = 16;
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 16000;
  std::uint16_t bits = 16;
  std::string extra;
  std::string dataTag = "data";
  std::string data;
  long long declaredSize = -1;
};

// Little-endian 16 and 32-bit fields appended to s.
inline void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bytes of the file that w describes.
inline std::string MakeWav(const WavLayout& w) {
  std::string s = w.riff;
  Put32(s, static_cast<std::uint32_t>(36 + w.data.size()));
  s += w.wave + w.fmt;
  Put32(s, w.fmtSize);
  Put16(s, w.formatTag);
  Put16(s, w.channels);
  Put32(s, w.rate);
  Put32(s, w.rate * w.channels * (w.bits / 8));
  Put16(s, static_cast<std::uint16_t>(w.channels * (w.bits / 8)));
  Put16(s, w.bits);
  s += w.extra + w.dataTag;
  Put32(s, w.declaredSize >= 0 ? static_cast<std::uint32_t>(w.declaredSize)
                               : static_cast<std::uint32_t>(w.data.size()));
  s += w.data;
  return s;
}

// 16-bit samples as the data of a WAV file.
inline std::string Samples16(const std::vector<std::int16_t>& v) {
  std::string s;
  for (std::int16_t x : v) Put16(s, static_cast<std::uint16_t>(x));
  return s;
}

// A mono 16-bit WAV of n silent samples at 16 kHz.
inline std::string SilentWav(int n) {
  WavLayout w;
  w.data.assign(2 * static_cast<std::size_t>(n), '\0');
  return MakeWav(w);
}

}  // namespace test_support
