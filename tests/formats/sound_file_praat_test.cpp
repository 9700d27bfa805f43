// Recordings of every kind against Praat's own reading of the same file: sample count,
// rate and every sample (channels averaged, as Praat's "Convert to mono") within one
// step of the file's sample width.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/sound_file.h"
#include "support/praat.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using formats::sound_file::ReadOptions;
using formats::sound_file::Recording;
using testing::HasSubstr;

const fs::path kSound = fs::path(TEST_DATA_DIR) / "sound";

constexpr const char* kPraatReading = R"(form Read
  sentence path
  integer channel 0
endform
Read from file: path$
c = Get number of channels
if channel > 0
  Extract one channel: channel
elsif c > 1
  Convert to mono
endif
n = Get number of samples
fs = Get sampling frequency
writeInfoLine: n, " ", fixed$(fs, 3)
for i to n
  v = Get value at sample number: 1, i
  appendInfoLine: fixed$(v, 14)
endfor
)";

struct PraatSound {
  std::size_t samples = 0;
  double rateHz = 0.0;
  std::vector<double> values;
  std::string error;
};

PraatSound ReadWithPraat(const fs::path& path, int channel = 0) {
  const test_support::ProgramResult run =
      test_support::RunPraat(kPraatReading, {path.string(), std::to_string(channel)});
  PraatSound sound;
  if (run.status != 0) {
    sound.error = run.message + run.err;
    return sound;
  }
  std::istringstream in(run.out);
  in >> sound.samples >> sound.rateHz;
  double v = 0.0;
  while (in >> v) sound.values.push_back(v);
  return sound;
}

// One step of the stored sample width; lossy and float forms are compared by count only or
// to float precision.
double OneStep(const Recording& rec) {
  if (rec.audio.formatTag == 3) return 1e-7;
  if (rec.audio.formatTag == 6 || rec.audio.formatTag == 7) return 1.0 / 32768;
  return rec.audio.bits > 0 ? std::ldexp(1.0, 1 - rec.audio.bits) : 0.0;
}

TEST(SoundFilePraat, EveryKindReadsAsPraatReadsIt) {
  struct Case {
    const char* file;
    const char* praatFile;  // the same samples in a file Praat reads, when it reads no RF64
    bool samples;           // compared sample by sample (not for lossy coding)
  };
  const Case cases[] = {
      {"pcm8-stereo.wav", nullptr, true},       {"pcm16-stereo-44100.wav", nullptr, true},
      {"pcm24-extensible.wav", nullptr, true},  {"pcm32-extensible.wav", nullptr, true},
      {"pcm24-mono-ffmpeg.wav", nullptr, true}, {"float32.wav", nullptr, true},
      {"float64.wav", nullptr, true},           {"alaw-mono-8000.wav", nullptr, true},
      {"mulaw-mono-8000.wav", nullptr, true},   {"pcm16-list-chunk.wav", nullptr, true},
      {"bwf-bext.wav", nullptr, true},          {"rf64.wav", "pcm16-list-chunk.wav", true},
      {"pcm16-48000.aiff", nullptr, true},      {"pcm16-mono.flac", nullptr, true},
      {"pcm24-96000.flac", nullptr, true},      {"vorbis-mono.ogg", nullptr, false},
      {"opus-mono.opus", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const base::Result<Recording> rec = formats::sound_file::Read((kSound / c.file).string());
    ASSERT_TRUE(rec.ok()) << rec.message();
    EXPECT_FALSE(rec->plainWav);
    const PraatSound praat = ReadWithPraat(kSound / (c.praatFile ? c.praatFile : c.file));
    ASSERT_EQ(praat.error, "");
    EXPECT_EQ(rec->audio.rateHz, praat.rateHz);
    ASSERT_EQ(rec->audio.samples.size(), praat.samples);
    if (!c.samples) continue;
    ASSERT_EQ(praat.values.size(), praat.samples);
    const double step = OneStep(*rec);
    for (std::size_t i = 0; i < praat.samples; ++i) {
      ASSERT_NEAR(rec->audio.samples[i], praat.values[i], step) << "sample " << i + 1;
    }
  }
}

TEST(SoundFilePraat, OneChannelAsPraatExtractsIt) {
  for (int channel : {1, 2}) {
    SCOPED_TRACE(channel);
    ReadOptions options;
    options.channel = channel;
    const fs::path path = kSound / "pcm24-extensible.wav";
    const base::Result<Recording> rec = formats::sound_file::Read(path.string(), options);
    ASSERT_TRUE(rec.ok()) << rec.message();
    EXPECT_EQ(rec->channelNote, "channel " + std::to_string(channel) + " of 2");
    const PraatSound praat = ReadWithPraat(path, channel);
    ASSERT_EQ(praat.values.size(), rec->audio.samples.size());
    for (std::size_t i = 0; i < praat.values.size(); ++i) {
      ASSERT_NEAR(rec->audio.samples[i], praat.values[i], std::ldexp(1.0, -23)) << i;
    }
  }
}

TEST(SoundFilePraat, Mp3LastsAsLongAsPraatReadsIt) {
  // MP3 decoders differ in the padding they drop: the length may differ by one frame.
  const fs::path path = kSound / "mp3-mono.mp3";
  const base::Result<Recording> rec = formats::sound_file::Read(path.string());
  ASSERT_TRUE(rec.ok()) << rec.message();
  const PraatSound praat = ReadWithPraat(path);
  ASSERT_EQ(praat.error, "");
  EXPECT_EQ(rec->audio.rateHz, praat.rateHz);
  EXPECT_NEAR(static_cast<double>(rec->audio.samples.size()), praat.samples, 1152.0);
}

}  // namespace
