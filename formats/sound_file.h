// Recordings of any kind libsndfile reads: WAV (PCM 8 to 32 bits, float and double, A-law
// and mu-law, EXTENSIBLE, any chunk order, BWF, RF64), AIFF, FLAC, Ogg Vorbis and Opus,
// MP3 and more, read into one mono signal of doubles in [-1, 1).
//
// A mono 8- or 16-bit PCM WAV file with the plain 44-byte header goes through the WAV
// reader of wav_file.h unchanged (its header fields, its handling of a data chunk that is
// cut short). Every other file is decoded by libsndfile; its header fields are the file's
// own where it has them (a WAV file's "fmt " chunk) and else follow from the sample
// format. Several channels are averaged into one, or one of them is taken.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "formats/wav_file.h"

namespace formats::sound_file {

struct ReadOptions {
  int channel = 0;  // 1-based channel to take; 0 averages all channels
};

struct Recording {
  WavAudio audio;          // samples: one channel; channels: the file's channel count
  bool plainWav = false;   // read by the 44-byte WAV reader
  std::string formatName;  // e.g. "WAV (Microsoft) / Signed 24 bit PCM"
  // What was done to the channels, e.g. "2 channels averaged into one" or "channel 2 of 2";
  // empty for a mono file.
  std::string channelNote;
};

// The recording at path. Errors: "<path>: cannot open the file" (kNotFound when it does
// not exist, else kIo; also for a folder or another file that is not a regular one),
// "<path>: <libsndfile's message>" (kBadData) for a file of no kind it reads,
// "<path>: channel <n>: the file has <m> channels" (kRefused), "<path>: sampling
// rate of <n> Hz; 1 to 768000 Hz can be read" (kBadData), "<path>: <n> samples do not fit
// in memory" (kTooLarge), and those of wav_file.h's Read for a plain WAV file.
base::Result<Recording> Read(const std::string& path, const ReadOptions& options = {});

// The recording in bytes (name prefixes every message), as Read.
base::Result<Recording> Parse(std::string_view bytes, const std::string& name,
                              const ReadOptions& options = {});

// Writes samples (mono, in [-1, 1]) as a 32-bit float WAV file at rateHz through a
// temporary file; the old file stays as it was when writing fails.
base::Status WriteFloatWav(const std::string& path, const std::vector<double>& samples,
                           std::uint32_t rateHz);

}  // namespace formats::sound_file
