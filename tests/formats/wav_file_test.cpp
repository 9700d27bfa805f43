/*
 * Tests the reader of plain mono WAV files, mostly on bytes built in memory. A Wav starts out
 * valid; a test then changes a field or cuts the bytes, and Parse must either refuse the result
 * with an exact message or read what is there. Unsupported channels, bits or rates also fill a
 * WavRefusal with the field and its value, while a wrong data size is no error and only limits the
 * samples. The last test uses Read on real files, where opening and size limits add their own
 * errors.
 */
#include "formats/wav_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/files.h"

namespace {

namespace fs = std::filesystem;
using base::ErrorKind;
using formats::WavRefusal;
using testing::ElementsAre;
using testing::ElementsAreArray;

const fs::path kWav = fs::path(TEST_DATA_DIR) / "wav";

// WAV numbers are stored low byte first: 0x1234 is written as 34 12.
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A canonical 44-byte header and its data; every field can be made to lie.
struct Wav {
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  std::string fmt = "fmt ";
  std::uint16_t channels = 1;
  std::uint32_t rate = 16000;
  std::uint16_t bits = 16;
  std::string dataTag = "data";
  std::string data;
  long long declared = -1;  // the data size field; -1: data.size()

  // The offsets matter to the tests that cut the bytes: the "fmt " tag is at 12, the format fields
  // at 20 to 35, the data tag at 36, its size at 40 and the samples from 44.
  std::string Bytes() const {
    std::string s = riff;
    // The RIFF size leaves out the 8 bytes of the tag and of the size itself: 44 - 8 = 36, plus
    // the data. It follows the real data even when the declared size lies.
    Put32(s, static_cast<std::uint32_t>(36 + data.size()));
    s += wave + fmt;
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, channels);
    Put32(s, rate);
    // Whole division: 15 bits count as 1 byte and 0 bits as none, so these header fields stay
    // defined for the odd widths tested below.
    Put32(s, rate * channels * (bits / 8));
    Put16(s, static_cast<std::uint16_t>(channels * (bits / 8)));
    Put16(s, bits);
    s += dataTag;
    // The field is a long long so that 0xFFFFFFFF can be declared and -1 still means unset.
    Put32(s, declared >= 0 ? static_cast<std::uint32_t>(declared)
                           : static_cast<std::uint32_t>(data.size()));
    return s + data;
  }
};

std::string Samples16(const std::vector<std::int16_t>& values) {
  std::string s;
  // The cast keeps the bit pattern, so -32768 becomes 0x8000 and is written as 00 80.
  for (std::int16_t v : values) Put16(s, static_cast<std::uint16_t>(v));
  return s;
}

template <class Change>
std::string WavWith(Change change) {
  // The data is filled in before the change runs, so a change may replace it too.
  Wav w;
  w.data = Samples16({1, 2, 3, 4});
  change(w);
  return w.Bytes();
}

// 52 bytes: the 44-byte header and four samples of 2 bytes.
const std::string kGood = WavWith([](Wav&) {});

struct BadInput {
  const char* name;
  std::string bytes;
  std::string message;  // after "s1.wav: "
  // Stays at kNone for input that is refused for its structure and not for the value of a header
  // field.
  WavRefusal::Field refused = WavRefusal::Field::kNone;
  std::uint32_t value = 0;
};

TEST(WavParse, RejectsBadInput) {
  using Field = WavRefusal::Field;
  // The cuts fall at chosen offsets: 10 splits the WAVE tag, 16 ends right after the "fmt " tag,
  // 35 leaves half of the bits field, 36 keeps all format fields, and 38 splits the data tag.
  // Stereo input cut at 36 lacks the data tag as well, which shows which of the two errors is
  // reported.
  const BadInput cases[] = {
      {"empty", "", "not a RIFF file"},
      {"garbage", std::string("\x00\xff garbage \x01", 12), "not a RIFF file"},
      {"lower-case riff", WavWith([](Wav& w) { w.riff = "riff"; }), "not a RIFF file"},
      {"cut inside the RIFF tag", "RIF", "not a RIFF file"},
      {"cut before the WAVE tag", kGood.substr(0, 10), "not a WAVE file"},
      {"not WAVE", WavWith([](Wav& w) { w.wave = "AVI "; }), "not a WAVE file"},
      {"no fmt tag", WavWith([](Wav& w) { w.fmt = "fmt_"; }), "no \"fmt \" chunk at byte 12"},
      {"cut after the fmt tag", kGood.substr(0, 16), "header cut short"},
      {"cut in the format fields", kGood.substr(0, 35), "header cut short"},
      {"cut before the data tag", kGood.substr(0, 38),
       "no \"data\" chunk at byte 36 (only the plain 44-byte header is read)"},
      {"another chunk before data", WavWith([](Wav& w) { w.dataTag = "LIST"; }),
       "no \"data\" chunk at byte 36 (only the plain 44-byte header is read)"},
      {"stereo", WavWith([](Wav& w) { w.channels = 2; }), "2 channels; only mono files can be read",
       Field::kChannels, 2},
      // The channel count is checked before the data tag.
      {"mono cut after the format fields", kGood.substr(0, 36),
       "no \"data\" chunk at byte 36 (only the plain 44-byte header is read)"},
      {"stereo cut before the data tag", WavWith([](Wav& w) { w.channels = 65535; }).substr(0, 36),
       "65535 channels; only mono files can be read", Field::kChannels, 65535},
      {"0 bits per sample", WavWith([](Wav& w) { w.bits = 0; }),
       "0 bits per sample; only 8- and 16-bit files can be read", Field::kBits, 0},
      {"24 bits per sample", WavWith([](Wav& w) { w.bits = 24; }),
       "24 bits per sample; only 8- and 16-bit files can be read", Field::kBits, 24},
      {"odd sample width", WavWith([](Wav& w) { w.bits = 15; }),
       "15 bits per sample; only 8- and 16-bit files can be read", Field::kBits, 15},
      {"sampling rate 0", WavWith([](Wav& w) { w.rate = 0; }),
       "sampling rate of 0 Hz; 1 to 768000 Hz can be read", Field::kRate, 0},
      {"sampling rate just too high", WavWith([](Wav& w) { w.rate = 768001; }),
       "sampling rate of 768001 Hz; 1 to 768000 Hz can be read", Field::kRate, 768001},
      {"sampling rate beyond any recording", WavWith([](Wav& w) { w.rate = 4'000'000'000u; }),
       "sampling rate of 4000000000 Hz; 1 to 768000 Hz can be read", Field::kRate, 4'000'000'000u},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    WavRefusal refusal{Field::kRate, 99};  // a stale value is cleared
    const auto result = formats::Parse(c.bytes, "s1.wav", &refusal);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), "s1.wav: " + c.message);
    EXPECT_EQ(result.status().kind(), ErrorKind::kBadData);
    EXPECT_EQ(refusal.field, c.refused);
    // The value has a meaning only when a field was refused.
    if (c.refused != Field::kNone) {
      EXPECT_EQ(refusal.value, c.value);
    }
  }
}

// Data chunks whose size does not match the file: read as far as both go.
TEST(WavParse, DataSizesThatLie) {
  struct Case {
    const char* name;
    long long declared;
    std::string data;
    std::vector<double> samples;
    std::size_t dataBytes;
  };
  const std::string three = Samples16({-32768, 16384, 32767});
  // dataBytes is the smaller of the declared size and the bytes present. It may be odd: 5 bytes
  // hold two whole samples, and the last byte is counted but not converted.
  const Case cases[] = {
      {"larger than the file", 1'000'000, three, {-1.0, 0.5, 32767 / 32768.0}, 6},
      {"largest 32-bit size", 0xFFFFFFFFLL, three, {-1.0, 0.5, 32767 / 32768.0}, 6},
      {"odd byte count", 5, three, {-1.0, 0.5}, 5},
      {"odd file, honest size", 5, three.substr(0, 5), {-1.0, 0.5}, 5},
      {"smaller than the file", 2, three, {-1.0}, 2},
      {"zero", 0, three, {}, 0},
      {"no data after the header", 100, "", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wav w;
    w.data = c.data;
    w.declared = c.declared;
    const auto result = formats::Parse(w.Bytes(), "s1.wav");
    ASSERT_TRUE(result.ok()) << result.message();
    // Exact comparison works because samples are divided by 32768, a power of two: 16384 gives
    // 0.5.
    EXPECT_THAT(result->samples, ElementsAreArray(c.samples));
    EXPECT_EQ(result->declaredDataBytes, static_cast<std::uint32_t>(c.declared));
    EXPECT_EQ(result->dataBytes, c.dataBytes);
    // Only a declared size above what is present counts as cut short: 100 declared with 0 present
    // does, 2 declared with 6 present does not.
    EXPECT_EQ(result->DataCutShort(), c.dataBytes < static_cast<std::size_t>(c.declared));
  }
}

TEST(WavParse, HeaderCutInsideTheSizeFieldHoldsNoData) {
  // These lengths leave 0, 1 and 3 bytes of the size field. With 41 the low byte, 8, is there, but
  // a partial field is not used and the size reads as 0.
  for (std::size_t size : {40u, 41u, 43u}) {
    SCOPED_TRACE(size);
    const auto result = formats::Parse(kGood.substr(0, size), "s1.wav");
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result->declaredDataBytes, 0u);
    EXPECT_TRUE(result->samples.empty());
  }
}

TEST(WavParse, ConvertsSamplesAndKeepsTheHeaderFields) {
  Wav w8;
  w8.bits = 8;
  w8.rate = 8000;
  // The explicit length keeps the zero byte, which would otherwise end the string. 8-bit samples
  // are unsigned around 128: 0x80 gives 0, 0x00 gives -1, and 0xff gives 127 / 128 = 0.9921875.
  w8.data = std::string("\x80\x00\xff", 3);
  const auto u8 = formats::Parse(w8.Bytes(), "u8.wav");
  ASSERT_TRUE(u8.ok()) << u8.message();
  EXPECT_THAT(u8->samples, ElementsAre(0.0, -1.0, 0.9921875));
  EXPECT_EQ(u8->bits, 8);
  EXPECT_EQ(u8->rateHz, 8000u);
  EXPECT_EQ(u8->avgBytesPerSecond, 8000u);
  EXPECT_EQ(u8->blockAlign, 1);

  Wav w16;
  w16.data = Samples16({-32768, 0, 16384, 32767});
  const auto s16 = formats::Parse(w16.Bytes(), "s16.wav");
  ASSERT_TRUE(s16.ok()) << s16.message();
  EXPECT_THAT(s16->samples, ElementsAre(-1.0, 0.0, 0.5, 32767 / 32768.0));
  EXPECT_EQ(s16->formatTag, 1);
  EXPECT_EQ(s16->channels, 1);
  EXPECT_EQ(s16->rateHz, 16000u);
  // 16000 samples per second of 2 bytes each.
  EXPECT_EQ(s16->avgBytesPerSecond, 32000u);
  EXPECT_EQ(s16->blockAlign, 2);
  EXPECT_FALSE(s16->DataCutShort());
}

TEST(WavRead, ReadsRecordingsAndNamesTheFileInErrors) {
  const auto tone = formats::Read((kWav / "tone-220hz-1s.wav").string());
  ASSERT_TRUE(tone.ok()) << tone.message();
  EXPECT_EQ(tone->samples.size(), 16000u);
  const auto eight = formats::Read((kWav / "tone-8bit.wav").string());
  ASSERT_TRUE(eight.ok()) << eight.message();
  EXPECT_EQ(eight->samples.size(), 800u);

  const std::string stereo = (kWav / "stereo.wav").string();
  WavRefusal refusal;
  // Read hands the refusal on from the header check, so a caller can learn the reason without
  // taking the message apart.
  const auto two = formats::Read(stereo, &refusal);
  ASSERT_FALSE(two.ok());
  EXPECT_EQ(two.message(), stereo + ": 2 channels; only mono files can be read");
  EXPECT_EQ(refusal.field, WavRefusal::Field::kChannels);

  base::ScopedTempDir dir("wav-file");
  ASSERT_TRUE(dir.ok());
  struct Case {
    const char* name;
    std::string path;
    std::string message;
    ErrorKind kind;
  };
  const std::string big = dir.File("big.wav");
  {
    // The unnamed stream is closed at the end of this statement, so the header is on disk before
    // the file is resized.
    std::ofstream(big) << kGood;
    // One byte above the limit, behind a valid header, so that the size alone is the reason for
    // the error.
    fs::resize_file(big, formats::kMaxWavFileBytes + 1);  // sparse: no disk used
  }
  const Case cases[] = {
      {"missing", dir.File("none.wav"), dir.File("none.wav") + ": cannot open the file",
       ErrorKind::kNotFound},
      {"a folder", dir.path().string(), dir.path().string() + ": cannot open the file",
       ErrorKind::kIo},
      {"above the size limit", big, big + " is too large", ErrorKind::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = formats::Read(c.path);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), c.message);
    EXPECT_EQ(result.status().kind(), c.kind);
  }
}

}  // namespace
