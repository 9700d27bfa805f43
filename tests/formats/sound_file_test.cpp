/*
 * Tests the reader that takes sound files of several kinds and gives one channel of samples with
 * the file's header fields. Plain mono WAV files must give the same result as formats::Read, while
 * other files are converted, with a note on what was done to their channels. Further tests cover
 * the choice of a channel, the errors, and a float WAV that is written and read back.
 */
#include "formats/sound_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using base::ErrorKind;
using formats::sound_file::ReadOptions;
using formats::sound_file::Recording;

const fs::path kWav = fs::path(TEST_DATA_DIR) / "wav";
const fs::path kSound = fs::path(TEST_DATA_DIR) / "sound";

TEST(SoundFile, PlainWavFilesGoThroughTheWavReaderUnchanged) {
  for (const char* name : {"tone-220hz-1s.wav", "tone-8bit.wav", "speech-en.wav"}) {
    SCOPED_TRACE(name);
    const std::string path = (kWav / name).string();
    const base::Result<Recording> rec = formats::sound_file::Read(path);
    const base::Result<formats::WavAudio> plain = formats::Read(path);
    ASSERT_TRUE(rec.ok()) << rec.message();
    ASSERT_TRUE(plain.ok());
    // The flag tells that the WAV reader's result was passed on; the comparisons with
    // formats::Read below then hold exactly, without a tolerance.
    EXPECT_TRUE(rec->plainWav);
    EXPECT_EQ(rec->audio.samples, plain->samples);
    EXPECT_EQ(rec->audio.avgBytesPerSecond, plain->avgBytesPerSecond);
    EXPECT_EQ(rec->audio.declaredDataBytes, plain->declaredDataBytes);
    EXPECT_EQ(rec->channelNote, "");
  }
}

TEST(SoundFile, HeaderFieldsAreTheFilesOwn) {
  struct Case {
    const char* file;
    std::uint16_t tag, channels, bits, blockAlign;
    std::uint32_t rate;
  };
  // The block size is channels times bytes per sample: 24 bits in 2 channels give 2 * 3 = 6. The
  // FLAC file has no WAV header, yet reports the fields that a 16-bit PCM WAV would have.
  const Case cases[] = {
      {"pcm24-extensible.wav", 0xFFFE, 2, 24, 6, 44100},
      {"alaw-mono-8000.wav", 6, 1, 8, 1, 8000},
      {"float32.wav", 3, 2, 32, 8, 44100},
      {"pcm16-list-chunk.wav", 1, 2, 16, 4, 44100},
      {"pcm16-mono.flac", 1, 1, 16, 2, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const base::Result<Recording> rec = formats::sound_file::Read((kSound / c.file).string());
    ASSERT_TRUE(rec.ok()) << rec.message();
    EXPECT_EQ(rec->audio.formatTag, c.tag);
    EXPECT_EQ(rec->audio.channels, c.channels);
    EXPECT_EQ(rec->audio.bits, c.bits);
    EXPECT_EQ(rec->audio.blockAlign, c.blockAlign);
    EXPECT_EQ(rec->audio.rateHz, c.rate);
    // For the 24-bit file this is 44100 * 6 = 264600 bytes per second.
    EXPECT_EQ(rec->audio.avgBytesPerSecond, c.rate * c.blockAlign);
    EXPECT_EQ(rec->channelNote, c.channels == 2 ? "2 channels averaged into one" : "");
  }
}

TEST(SoundFile, ChannelsAreAveragedOrOneIsTaken) {
  // formats::Read refuses this same file for its two channels, so the samples cannot come from the
  // plain path alone.
  const std::string path = (kWav / "stereo.wav").string();  // plain header, two channels
  const base::Result<Recording> both = formats::sound_file::Read(path);
  ReadOptions left, right;
  left.channel = 1;
  right.channel = 2;
  const base::Result<Recording> l = formats::sound_file::Read(path, left);
  const base::Result<Recording> r = formats::sound_file::Read(path, right);
  ASSERT_TRUE(both.ok() && l.ok() && r.ok());
  ASSERT_EQ(both->audio.samples.size(), 1600u);
  for (std::size_t i = 0; i < 1600; ++i) {
    // Channels count from 1. Samples of 0.5 on the left and -0.25 on the right must give 0.125 in
    // the averaged recording.
    ASSERT_DOUBLE_EQ(both->audio.samples[i], (l->audio.samples[i] + r->audio.samples[i]) / 2);
  }
  // A mono file read as its first channel is the file itself.
  const base::Result<Recording> mono =
      formats::sound_file::Read((kWav / "tone-8bit.wav").string(), left);
  ASSERT_TRUE(mono.ok());
  EXPECT_TRUE(mono->plainWav);
}

TEST(SoundFile, FilesThatCannotBeReadSayWhy) {
  const test_support::TempDir dir;
  test_support::WriteAll(dir.File("text.wav"), "just some words, no sound at all\n");
  test_support::WriteAll(dir.File("empty.wav"), "");
  struct Case {
    std::string path;
    int channel;
    std::string message;
    ErrorKind kind;
  };
  // A missing file and a folder give the same words, so only the error kind tells them apart. An
  // empty file can be opened and is therefore bad data. Asking for channel 3 of 2 is a refusal, as
  // the file itself is readable.
  const Case cases[] = {
      {dir.File("missing.wav"), 0, dir.File("missing.wav") + ": cannot open the file",
       ErrorKind::kNotFound},
      {dir.path().string(), 0, dir.path().string() + ": cannot open the file", ErrorKind::kIo},
      {dir.File("text.wav"), 0, dir.File("text.wav") + ": ", ErrorKind::kBadData},
      {dir.File("empty.wav"), 0, dir.File("empty.wav") + ": ", ErrorKind::kBadData},
      {(kSound / "float32.wav").string(), 3,
       (kSound / "float32.wav").string() + ": channel 3: the file has 2 channels",
       ErrorKind::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ReadOptions options;
    options.channel = c.channel;
    const base::Result<Recording> rec = formats::sound_file::Read(c.path, options);
    ASSERT_FALSE(rec.ok());
    // Only the start is compared, since the two bad-data rows leave open what follows the path and
    // colon.
    EXPECT_THAT(rec.message(), testing::StartsWith(c.message));
    EXPECT_EQ(rec.status().kind(), c.kind);
  }
}

TEST(SoundFile, WrittenFloatWavReadsBack) {
  const test_support::TempDir dir;
  const std::vector<double> samples = {0.0, 0.5, -0.25, 0.999};
  ASSERT_TRUE(formats::sound_file::WriteFloatWav(dir.File("f.wav"), samples, 22050).ok());
  const base::Result<Recording> rec = formats::sound_file::Read(dir.File("f.wav"));
  ASSERT_TRUE(rec.ok()) << rec.message();
  EXPECT_EQ(rec->audio.rateHz, 22050u);
  // The file holds floats: 0.999 has no exact float form and comes back slightly changed, so
  // equality of doubles would fail.
  EXPECT_THAT(rec->audio.samples, testing::Pointwise(testing::FloatEq(), samples));
}

}  // namespace
