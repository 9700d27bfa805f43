/*
 * Cuts the stretch between two times out of a signal and writes it as a WAV file. The times become
 * sample indices, the header and samples are built in memory with the little-endian helpers, and
 * the finished image goes to QSaveFile.
 */
#include "view/sound_excerpt.h"

#include <QByteArray>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace editor {

namespace {

void PutU16(QByteArray& out, std::uint32_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(QByteArray& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

bool WriteWavExcerpt(const QString& path, std::span<const double> signal, unsigned rateHz,
                     double startS, double endS) {
  // Written as a negation so that NaN times are refused too.
  if (rateHz == 0 || !(endS > startS)) return false;
  // Clamps while still a double, because casting a negative or too large value to size_t is
  // undefined. At 16000 Hz, 0.5 s gives index 8000.
  const auto index = [&](double t) {
    const double i = std::floor(t * rateHz);
    return static_cast<std::size_t>(std::clamp(i, 0.0, static_cast<double>(signal.size())));
  };
  const std::size_t first = index(startS), last = index(endS);
  if (last <= first) return false;
  const auto count = static_cast<std::uint32_t>(last - first);
  constexpr std::uint32_t kBytesPerSample = 2;
  QByteArray wav;
  wav.append("RIFF");
  // The RIFF size leaves out its own 8 leading bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
  // the data chunk's header make 36.
  PutU32(wav, 36 + count * kBytesPerSample);
  wav.append("WAVEfmt ");
  PutU32(wav, 16);
  PutU16(wav, 1);  // PCM
  PutU16(wav, 1);  // mono
  PutU32(wav, rateHz);
  PutU32(wav, rateHz * kBytesPerSample);
  PutU16(wav, kBytesPerSample);
  PutU16(wav, 16);
  wav.append("data");
  PutU32(wav, count * kBytesPerSample);
  for (std::size_t i = first; i < last; ++i) {
    // Full scale 1.0 would become 32768, one more than int16 holds, so the top is 32767/32768;
    // -1.0 gives -32768.
    const double v = std::clamp(signal[i], -1.0, 32767.0 / 32768.0);
    PutU16(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32768.0))));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Returning before commit discards the temporary file and leaves an existing target as it was.
  if (file.write(wav) != wav.size()) return false;
  return file.commit();
}

}  // namespace editor
