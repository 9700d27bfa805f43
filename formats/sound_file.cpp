/*
 * Decodes a recording into one signal of double samples with its header fields, and writes such a
 * signal as a float WAV. Parse starts from bytes in memory and Read from a path; both leave a
 * plain mono PCM WAV to the formats:: reader and open other input with libsndfile for Decode,
 * which picks or averages the channels. The Mem and Grow callbacks let libsndfile treat a
 * MemoryFile or a GrowingFile as a file on disk. WriteFloatWav collects its whole output in a
 * GrowingFile before base::ReplaceFile gets it.
 */
#include "formats/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>

#include "base/files.h"

namespace formats::sound_file {
namespace {

using base::ErrorKind;

// Frames decoded per call; bounds the interleaved buffer.
constexpr sf_count_t kBlockFrames = 16384;
// The most samples one signal may hold: what a 32-bit WAV size field can describe at
// 8 bits, and far beyond an utterance.
constexpr sf_count_t kMaxFrames = 0xFFFFFFFFll;
// Bytes of a file's start searched for its "fmt " chunk (behind JUNK, bext or LIST chunks).
constexpr std::size_t kHeadBytes = 65536;

// Assembled from single bytes, least significant first, so host byte order and alignment do not
// matter: 44 AC gives 0xAC44 = 44100.
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(U16(p)) | (static_cast<std::uint32_t>(U16(p + 2)) << 16);
}

// Bytes of the file read through libsndfile's virtual I/O.
struct MemoryFile {
  // Not owned: the bytes must outlive the SNDFILE that reads them.
  std::string_view bytes;
  sf_count_t at = 0;
};

sf_count_t MemLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->at + offset : size + offset;
  // Holding the position within 0 and size keeps size - at in MemRead from going negative;
  // std::clamp needs its bounds in order.
  f->at = std::clamp<sf_count_t>(to, 0, size);
  return f->at;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - f->at);
  if (n > 0) std::memcpy(out, f->bytes.data() + f->at, static_cast<std::size_t>(n));
  f->at += n;
  return n;
}
// Only fills its place in the SF_VIRTUAL_IO table; a MemoryFile is opened with SFM_READ.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// Bytes written through libsndfile's virtual I/O.
struct GrowingFile {
  std::string bytes;
  sf_count_t at = 0;
};
sf_count_t GrowLength(void* user) {
  return static_cast<sf_count_t>(static_cast<GrowingFile*>(user)->bytes.size());
}
sf_count_t GrowSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<GrowingFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
  const sf_count_t to = whence == SEEK_SET   ? offset
                        : whence == SEEK_CUR ? f->at + offset
                                             : size + offset;
  // Unlike in MemSeek, a position past the end is allowed; GrowWrite then fills the gap with zero
  // bytes.
  f->at = std::max<sf_count_t>(to, 0);
  return f->at;
}
sf_count_t GrowRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<GrowingFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
  // The position may lie past the end here, so the remaining count is held at 0 to keep the bounds
  // of std::clamp in order.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(size - f->at, 0));
  if (n > 0) std::memcpy(out, f->bytes.data() + f->at, static_cast<std::size_t>(n));
  f->at += n;
  return n;
}
sf_count_t GrowWrite(const void* in, sf_count_t count, void* user) {
  auto* f = static_cast<GrowingFile*>(user);
  const std::size_t end = static_cast<std::size_t>(f->at + count);
  // The buffer only grows: libsndfile goes back to rewrite the header once the sizes are known,
  // and the samples behind it must stay.
  if (f->bytes.size() < end) f->bytes.resize(end);
  std::memcpy(f->bytes.data() + f->at, in, static_cast<std::size_t>(count));
  f->at += count;
  return count;
}
sf_count_t GrowTell(void* user) { return static_cast<GrowingFile*>(user)->at; }

// Lets SoundHandle close the file on each way out of a scope; unique_ptr skips the call when the
// open gave null.
struct Closer {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundHandle = std::unique_ptr<SNDFILE, Closer>;

base::Status Bad(const std::string& name, const std::string& what,
                 ErrorKind kind = ErrorKind::kBadData) {
  return base::Error(kind, name + ": " + what, what);
}

// Bits per stored sample of a libsndfile subtype; 0 for coded forms without one.
std::uint16_t BitsOf(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_ULAW:
      return 8;
    case SF_FORMAT_PCM_16:
      return 16;
    case SF_FORMAT_PCM_24:
      return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 32;
    case SF_FORMAT_DOUBLE:
      return 64;
    default:
      // Decode makes a blockAlign of 0 from this and, unless a "fmt " chunk replaces it, takes the
      // sizes from the file's length.
      return 0;
  }
}

// The WAV format tag a subtype is stored with (0 when WAV has none for it).
std::uint16_t TagOf(int subtype) {
  switch (subtype) {
    // SF_FORMAT_PCM_S8 is not listed because WAV stores 8-bit samples unsigned.
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
      return 1;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      return 3;
    case SF_FORMAT_ALAW:
      return 6;
    case SF_FORMAT_ULAW:
      return 7;
    default:
      return 0;
  }
}

std::string FormatName(int format) {
  std::string name;
  // Asks libsndfile's own format tables, which needs no open file, first for the container and
  // then for the sample coding. A part it does not know is left out, so the name can be one part
  // alone or empty.
  for (int command : {SFC_GET_FORMAT_MAJOR, SFC_GET_FORMAT_SUBTYPE}) {
    SF_FORMAT_INFO info{};
    info.format =
        format & (command == SFC_GET_FORMAT_MAJOR ? SF_FORMAT_TYPEMASK : SF_FORMAT_SUBMASK);
    if (sf_command(nullptr, command, &info, sizeof info) == 0 && info.name != nullptr) {
      if (!name.empty()) name += " / ";
      name += info.name;
    }
  }
  return name;
}

// The "fmt " chunk of a RIFF (or RF64) file's first bytes, for the header fields as the
// file gives them; false when there is none in head.
bool ReadFmtChunk(std::string_view head, WavAudio& audio) {
  if (head.size() < 12 || (head.substr(0, 4) != "RIFF" && head.substr(0, 4) != "RF64") ||
      head.substr(8, 4) != "WAVE") {
    return false;
  }
  const auto* h = reinterpret_cast<const unsigned char*>(head.data());
  std::size_t at = 12;
  while (at + 8 <= head.size()) {
    const std::uint32_t size = U32(h + at + 4);
    // 24 bytes are the chunk's 8-byte header and the 16 bytes of fields read below. The channel
    // count and rate among them are passed over, as Decode takes those from libsndfile.
    if (head.substr(at, 4) == "fmt " && size >= 16 && at + 24 <= head.size()) {
      audio.formatTag = U16(h + at + 8);
      audio.avgBytesPerSecond = U32(h + at + 16);
      audio.blockAlign = U16(h + at + 20);
      audio.bits = U16(h + at + 22);
      return true;
    }
    // Steps over the chunk header, the contents and the pad byte after an odd size: a 27-byte
    // chunk at 12 puts the next one at 12 + 8 + 27 + 1 = 48.
    at += 8 + static_cast<std::size_t>(size) + (size & 1u);
  }
  return false;
}

// Turns an opened file into a Recording. The limits on rate, channels and frames are checked from
// info before anything is allocated; the samples are then read in blocks and reduced to one
// channel. head serves only the WAV kinds, and fileBytes only forms without a fixed sample size.
base::Result<Recording> Decode(SNDFILE* file, const SF_INFO& info, std::string_view head,
                               std::uintmax_t fileBytes, const std::string& name,
                               const ReadOptions& options) {
  if (info.samplerate <= 0 || static_cast<std::uint32_t>(info.samplerate) > kMaxSamplesPerSecond) {
    return Bad(name, "sampling rate of " + std::to_string(info.samplerate) + " Hz; 1 to " +
                         std::to_string(kMaxSamplesPerSecond) + " Hz can be read");
  }
  const int channels = info.channels;
  // The count is narrowed to 16 bits below, so a larger one must be refused here.
  if (channels <= 0 || channels > 0xFFFF) {
    return Bad(name, std::to_string(channels) + " channels");
  }
  // Channels count from 1, and 0 asks for the average of all. The kind is kRefused, not kBadData,
  // because the request is at fault and not the file.
  if (options.channel < 0 || options.channel > channels) {
    return Bad(name,
               "channel " + std::to_string(options.channel) + ": the file has " +
                   std::to_string(channels) + (channels == 1 ? " channel" : " channels"),
               ErrorKind::kRefused);
  }
  if (info.frames > kMaxFrames) {
    return Bad(name, std::to_string(info.frames) + " samples do not fit in memory",
               ErrorKind::kTooLarge);
  }

  Recording rec;
  rec.formatName = FormatName(info.format);
  WavAudio& audio = rec.audio;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  audio.channels = static_cast<std::uint16_t>(channels);
  audio.rateHz = static_cast<std::uint32_t>(info.samplerate);
  audio.formatTag = TagOf(subtype);
  audio.bits = BitsOf(subtype);
  // Derived from the subtype for files without a WAV header: two channels of 24 bits give 2 * 3 =
  // 6 bytes, which at 48000 Hz makes 288000 bytes per second.
  audio.blockAlign = static_cast<std::uint16_t>(std::min(channels * (audio.bits / 8), 0xFFFF));
  audio.avgBytesPerSecond = audio.rateHz * audio.blockAlign;
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64) {
    // Must follow the derived values, since it overwrites them with the header's own. When it
    // finds no chunk it changes nothing and they stand, so its result is not needed.
    ReadFmtChunk(head, audio);
  }

  try {
    // The announced frame count is only a hint for the reservation: the loop below reads until
    // libsndfile gives no more frames, and the vector grows if there are more.
    audio.samples.reserve(static_cast<std::size_t>(std::max<sf_count_t>(info.frames, 0)));
    std::vector<double> block(static_cast<std::size_t>(kBlockFrames) * channels);
    for (;;) {
      const sf_count_t got = sf_readf_double(file, block.data(), kBlockFrames);
      if (got <= 0) break;
      // Checked again on the frames really decoded, because the count in info may be lower than
      // what the file delivers.
      if (static_cast<sf_count_t>(audio.samples.size()) + got > kMaxFrames) {
        return Bad(name,
                   "more than " + std::to_string(kMaxFrames) + " samples do not fit in memory",
                   ErrorKind::kTooLarge);
      }
      for (sf_count_t i = 0; i < got; ++i) {
        // Samples are interleaved: with 2 channels, frame 3 starts at block[6].
        const double* frame = block.data() + i * channels;
        if (options.channel > 0) {
          audio.samples.push_back(frame[options.channel - 1]);
        } else {
          double sum = 0.0;
          for (int c = 0; c < channels; ++c) sum += frame[c];
          // Dividing by the channel count keeps the mix within the range of its channels: 0.5 and
          // -0.1 give 0.2. A mono file passes through unchanged.
          audio.samples.push_back(sum / channels);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return Bad(name, std::to_string(info.frames) + " samples do not fit in memory",
               ErrorKind::kTooLarge);
  }
  // Coded forms hold no fixed bytes per sample: their sizes are those of the file.
  const std::uint64_t bytes = audio.blockAlign > 0
                                  ? static_cast<std::uint64_t>(audio.samples.size()) *
                                        static_cast<std::uint64_t>(channels) * (audio.bits / 8u)
                                  : fileBytes;
  // The size describes the file's channels, not the single one kept: 48000 frames of 16-bit stereo
  // give 48000 * 2 * 2 = 192000. It is capped, not wrapped, at the 32-bit limit.
  audio.declaredDataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
  audio.dataBytes = audio.declaredDataBytes;
  if (audio.blockAlign == 0 && !audio.samples.empty()) {
    // The mean rate over the duration: 160000 bytes holding 441000 samples at 44100 Hz last 10 s,
    // so 16000 bytes per second. The check for samples above keeps the division from zero.
    audio.avgBytesPerSecond = static_cast<std::uint32_t>(std::min<double>(
        static_cast<double>(fileBytes) * audio.rateHz / audio.samples.size(), 0xFFFFFFFFu));
  }
  if (channels > 1) {
    rec.channelNote =
        options.channel > 0
            ? "channel " + std::to_string(options.channel) + " of " + std::to_string(channels)
            : std::to_string(channels) + " channels averaged into one";
  }
  return rec;
}

// A mono 8- or 16-bit PCM WAV file with the plain 44-byte header, told from its first bytes.
bool IsPlainWav(std::string_view head) {
  // substr shortens itself for a file smaller than the header. A failure is no error to report, as
  // it only sends the file to libsndfile, so the name is left empty.
  const base::Result<WavAudio> header = formats::Parse(head.substr(0, kWavHeaderBytes), "");
  return header.ok() && header->formatTag == 1;
}

// With a null handle libsndfile gives the reason of the last failed open. The closing full stops
// and line ends are cut because the text is set into longer messages.
std::string SndfileMessage(SNDFILE* file) {
  std::string message = sf_strerror(file);
  while (!message.empty() && (message.back() == '.' || message.back() == '\n')) message.pop_back();
  return message.empty() ? "not a recording libsndfile can read" : message;
}

}  // namespace

base::Result<Recording> Parse(std::string_view bytes, const std::string& name,
                              const ReadOptions& options) {
  // In a mono file channel 0 and channel 1 are the same signal. A higher number goes on to Decode,
  // which refuses it and names the file's channel count.
  if (IsPlainWav(bytes) && options.channel <= 1) {
    base::Result<WavAudio> plain = formats::Parse(bytes, name);
    if (!plain.ok()) return plain.status();
    Recording rec;
    rec.audio = std::move(*plain);
    rec.plainWav = true;
    rec.formatName =
        FormatName(SF_FORMAT_WAV | (rec.audio.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
    return rec;
  }
  // Declared before the handle so that it is destroyed after it: libsndfile keeps the pointer and
  // may call back until sf_close.
  MemoryFile memory{bytes};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  // libsndfile expects the format field to be zero when a file is opened for reading.
  SF_INFO info{};
  SoundHandle file(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!file) return Bad(name, SndfileMessage(nullptr));
  return Decode(file.get(), info, bytes.substr(0, kHeadBytes), bytes.size(), name, options);
}

base::Result<Recording> Read(const std::string& path, const ReadOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    return base::Error(ErrorKind::kNotFound, path + ": cannot open the file", "no such file");
  }
  // Tested before fopen, since opening a named pipe could block until something writes to it.
  if (!fs::is_regular_file(status)) {
    return base::Error(ErrorKind::kIo, path + ": cannot open the file", "not a regular file");
  }
  // The first bytes tell a plain WAV file and hold a WAV file's "fmt " chunk.
  std::string first(kHeadBytes, '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return base::Error(ErrorKind::kIo, path + ": cannot open the file");
  // Cut to the bytes really read, so that a short file is not judged with padding zeros behind it.
  first.resize(std::fread(first.data(), 1, first.size(), f));
  std::fclose(f);
  if (IsPlainWav(first) && options.channel <= 1) {
    base::Result<WavAudio> plain = formats::Read(path);
    if (!plain.ok()) return plain.status();
    Recording rec;
    rec.audio = std::move(*plain);
    rec.plainWav = true;
    rec.formatName =
        FormatName(SF_FORMAT_WAV | (rec.audio.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
    return rec;
  }
  SF_INFO info{};
  SoundHandle file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) return Bad(path, SndfileMessage(nullptr));
  return Decode(file.get(), info, first, fs::file_size(path, ec), path, options);
}

// Encodes the samples as mono 32-bit float in memory, so that an encoding error returns before
// base::ReplaceFile is called for path. The doubles are narrowed to single precision.
base::Status WriteFloatWav(const std::string& path, const std::vector<double>& samples,
                           std::uint32_t rateHz) {
  GrowingFile out;
  SF_VIRTUAL_IO io{GrowLength, GrowSeek, GrowRead, GrowWrite, GrowTell};
  SF_INFO info{};
  info.samplerate = static_cast<int>(rateHz);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  {
    // The handle lives only in this inner block: sf_close at its end brings the header up to date
    // through the Grow callbacks, and out.bytes is complete only after that.
    SoundHandle file(sf_open_virtual(&io, SFM_WRITE, &info, &out));
    if (!file) return base::Error(ErrorKind::kIo, path + ": " + SndfileMessage(nullptr));
    const auto count = static_cast<sf_count_t>(samples.size());
    // A short count means failure. The message is fetched while the handle is still open, as it
    // belongs to that handle.
    if (sf_writef_double(file.get(), samples.data(), count) != count) {
      return base::Error(ErrorKind::kIo, path + ": " + SndfileMessage(file.get()));
    }
  }
  return base::ReplaceFile(path, out.bytes);
}

}  // namespace formats::sound_file
