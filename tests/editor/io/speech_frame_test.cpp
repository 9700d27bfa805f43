/*
 * Checks how a WAV file becomes samples in -1 to 1, and how these are cut into overlapping,
 * zero-padded frames with a window. Calls build on each other: ReadWAV supplies the signal,
 * EnFrame derives frame length, shift and padding from it, and MakeWindow uses the frame length
 * that EnFrame set. A failed read empties the object, after which framing gives 0 frames. Inputs
 * are fixture files or WAV bytes built field by field, so that a test can spoil a single field.
 * The object's report goes to a string stream, where its text can be compared.
 */
#include "io/speech_frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wav.h"

namespace fs = std::filesystem;
using editor::CSpeechFrame;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

const fs::path kWav = fs::path(TEST_DATA_DIR) / "wav";

using test_support::MakeWav;
using test_support::Samples16;
using test_support::WavLayout;

class SpeechFrameTest : public testing::Test {
 protected:
  // The report is captured per test, as the fixture is made anew for each one.
  void SetUp() override { speech_.SetReportStream(&report_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    return tempDir_.Write(name, bytes);
  }

  test_support::TempDir tempDir_{"speech-frame"};
  // Initialised from tempDir_, so it has to be declared after it.
  fs::path dir_ = tempDir_.path();
  std::ostringstream report_;
  CSpeechFrame speech_;
};

TEST_F(SpeechFrameTest, ReadsAndFramesOneSecondAt16kHz) {
  const std::string path = (kWav / "tone-220hz-1s.wav").string();
  ASSERT_EQ(speech_.ReadWAV(path), 1);
  EXPECT_EQ(report_.str(),
            "================\n Read wave file \n================\n"
            "Wave File Path           : " +
                path +
                "\n"
                "Format Tag               : 1\n"
                "Number of Channels       : 1\n"
                "Samples per Second       : 16000\n"
                "Average Bytes per Second : 32000\n"
                "Block Alignment          : 2\n"
                "Bits per Sample          : 16\n"
                "Number of Samples        : 16000\n"
                "Length                   : 1.00000 seconds\n");
  EXPECT_EQ(speech_.SampleCount(), 16000u);
  double peak = 0.0;
  int upwardCrossings = 0;
  // Counts steps from below zero to zero or above, of which a sine has one per period: 220 in one
  // second. One more or less is allowed for the ends of the file.
  for (std::size_t i = 1; i < speech_.Signal().size(); ++i) {
    peak = std::max(peak, std::abs(speech_.Signal()[i]));
    if (speech_.Signal()[i - 1] < 0.0 && speech_.Signal()[i] >= 0.0) ++upwardCrossings;
  }
  EXPECT_NEAR(peak, 0.5, 0.01);  // "vol 0.5"
  EXPECT_NEAR(upwardCrossings, 220, 1);

  // Empties the stream so that the next comparison sees the text of EnFrame alone.
  report_.str("");
  // A shift of 160 samples gives 16000 / 160 = 100 frames. The last starts at 99 * 160 = 15840 and
  // needs 640 samples, so the array must reach 16480, which is 480 zeros beyond the signal.
  EXPECT_EQ(speech_.EnFrame(0.04, 0.01, CSpeechFrame::kHann), 100u);
  EXPECT_EQ(report_.str(),
            "=========\n EnFrame \n=========\n"
            "Frame length            =    0.04000 seconds\n"
            "Frame shift             =    0.01000 seconds\n"
            "Frame length            =        640 samples\n"
            "Frame shift             =        160 samples\n"
            "Number of frames        =        100 frames\n"
            "Number of sample padded =        480 samples\n"
            "Time padded             =    0.03000 seconds\n");
  EXPECT_EQ(speech_.PaddedSamples().size(), 16480u);
  // A frame is a view into the padded array and not a copy, so neighbouring frames share samples.
  EXPECT_EQ(speech_.Frame(99).data(), speech_.PaddedSamples().data() + 99 * 160);
  EXPECT_EQ(speech_.Frame(99).size(), 640u);
  EXPECT_EQ(speech_.PaddedSamples().back(), 0.0);
  EXPECT_EQ(speech_.WindowLength(), 640u);
  EXPECT_EQ(speech_.FrameToSample(7), 1120u);
  EXPECT_DOUBLE_EQ(speech_.SampleToTime(1120), 0.07);

  // Re-framing starts from the signal again: the padding never accumulates.
  EXPECT_EQ(speech_.EnFrame(0.0375, 0.01, CSpeechFrame::kHann), 100u);
  // 0.0375 s is 600 samples; the last frame then ends at 15840 + 600 = 16440, hence 440 padded
  // samples. Going back to 0.04 s must give 16480 again and not a longer array.
  EXPECT_EQ(speech_.FrameLengthSamples(), 600u);
  EXPECT_EQ(speech_.SamplesPadded(), 440u);
  EXPECT_EQ(speech_.EnFrame(0.04, 0.01, CSpeechFrame::kHann), 100u);
  EXPECT_EQ(speech_.PaddedSamples().size(), 16480u);
}

TEST_F(SpeechFrameTest, ConvertsSampleValues) {
  WavLayout w8;
  w8.bits = 8;
  // The length is passed because the data holds a zero byte, at which a plain C string would end.
  // 8-bit samples are unsigned with 128 as silence: (255 - 128) / 128 = 0.9921875.
  w8.data = std::string("\x80\x00\xff", 3);
  ASSERT_EQ(speech_.ReadWAV(Write("u8.wav", MakeWav(w8))), 1);
  EXPECT_THAT(std::vector<double>(speech_.Signal().begin(), speech_.Signal().end()),
              ElementsAre(0.0, -1.0, 0.9921875));

  WavLayout w16;
  // 16-bit samples are divided by 32768, so the lowest value gives exactly -1 while the highest
  // stays just below 1.
  w16.data = Samples16({-32768, 0, 16384, 32767});
  ASSERT_EQ(speech_.ReadWAV(Write("s16.wav", MakeWav(w16))), 1);
  EXPECT_THAT(std::vector<double>(speech_.Signal().begin(), speech_.Signal().end()),
              ElementsAre(-1.0, 0.0, 0.5, 32767 / 32768.0));

  ASSERT_EQ(speech_.ReadWAV((kWav / "tone-8bit.wav").string()), 1);
  EXPECT_EQ(speech_.SampleCount(), 800u);
  EXPECT_EQ(speech_.BitsPerSample(), 8);
}

// Each case must fail with its own reason in Error() and leave nothing behind of the file read
// before it.
TEST_F(SpeechFrameTest, RejectsBadFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;   // part of Error()
    const char* report;  // part of the report, or ""
  };
  // Builds a mono file of four samples, lets the case change it, and returns the bytes. One change
  // per case ties the expected error to one cause.
  auto wavWith = [](auto change) {
    WavLayout w;
    w.data = Samples16({1, 2, 3, 4});
    change(w);
    return MakeWav(w);
  };
  const std::string good = wavWith([](WavLayout&) {});
  // A plain header has 44 bytes: the format fields start at byte 20 and the "data" tag at byte 36.
  // The cut at 20 therefore leaves no format fields, and the cut at 38 only half of the tag.
  const Case cases[] = {
      {"empty", "", "not a RIFF file", ""},
      {"garbage", std::string("\x00\xff garbage \x01", 12), "not a RIFF file", ""},
      {"lower-case riff", wavWith([](WavLayout& w) { w.riff = "riff"; }), "not a RIFF file", ""},
      {"not WAVE", wavWith([](WavLayout& w) { w.wave = "AVI "; }), "not a WAVE file", ""},
      {"no fmt", wavWith([](WavLayout& w) { w.fmt = "fmt_"; }), "no \"fmt \" chunk", ""},
      {"cut in the format fields", good.substr(0, 20), "header cut short", ""},
      {"cut before the data tag", good.substr(0, 38), "no \"data\" chunk", ""},
      {"format chunk of 18 bytes", wavWith([](WavLayout& w) {
         w.fmtSize = 18;
         w.extra = std::string(2, '\0');
       }),
       "no \"data\" chunk", ""},
      {"LIST chunk before data",
       wavWith([](WavLayout& w) { w.extra = std::string("LIST\x04\x00\x00\x00INFO", 12); }),
       "no \"data\" chunk", ""},
      {"stereo", wavWith([](WavLayout& w) { w.channels = 2; }), "2 channels",
       "CSpeechFrame::ReadWAV cannot read more than 1 channel!\n"},
      {"0 bits per sample", wavWith([](WavLayout& w) { w.bits = 0; }), "0 bits per sample",
       "cannot read 0 bits per sample"},
      {"24 bits per sample", wavWith([](WavLayout& w) { w.bits = 24; }), "24 bits per sample",
       "cannot read 24 bits per sample"},
      {"32 bits per sample", wavWith([](WavLayout& w) { w.bits = 32; }), "32 bits per sample", ""},
      {"sampling rate 0", wavWith([](WavLayout& w) { w.rate = 0; }), "sampling rate of 0 Hz", ""},
      {"sampling rate beyond any recording", wavWith([](WavLayout& w) { w.rate = 4'000'000'000u; }),
       "sampling rate of 4000000000 Hz", "cannot read a sampling rate of 4000000000 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from a good file that is read and framed. Without it, the checks for 0
    // samples and 0 frames would also pass if a failed read cleared nothing.
    ASSERT_EQ(speech_.ReadWAV((kWav / "tone-220hz-1s.wav").string()), 1);
    ASSERT_EQ(speech_.EnFrame(0.04, 0.01, CSpeechFrame::kHann), 100u);
    report_.str("");
    EXPECT_EQ(speech_.ReadWAV(Write("bad.wav", c.bytes)), 0);
    EXPECT_THAT(speech_.Error(), HasSubstr(c.error));
    // An empty expected text is found in any report, so cases with "" check the error alone.
    EXPECT_THAT(report_.str(), HasSubstr(c.report));
    EXPECT_EQ(speech_.SampleCount(), 0u);
    EXPECT_TRUE(speech_.Signal().empty());
    EXPECT_EQ(speech_.FrameCount(), 0u);
    EXPECT_EQ(speech_.EnFrame(0.04, 0.01, CSpeechFrame::kHann), 0u);
  }
  EXPECT_EQ(speech_.ReadWAV((dir_ / "missing.wav").string()), 0);
  EXPECT_THAT(speech_.Error(), HasSubstr("cannot open"));
  EXPECT_EQ(speech_.ReadWAV((kWav / "stereo.wav").string()), 0);
  EXPECT_THAT(speech_.Error(), HasSubstr("2 channels"));
}

// The declared data size is not a reason to refuse a file: the reader takes the smaller of the
// declared size and the bytes present, then whole samples only.
TEST_F(SpeechFrameTest, DataSizesThatLie) {
  struct Case {
    const char* name;
    long long declared;
    std::string data;
    unsigned samples;
  };
  // Three samples are 6 bytes. A declared 5 gives two samples and drops the odd byte, a declared 2
  // gives one, and 0 gives a successful read without samples.
  const Case cases[] = {
      {"larger than the file", 1'000'000, Samples16({1, 2, 3}), 3},
      {"largest 32-bit size", 0xFFFFFFFFLL, Samples16({1, 2, 3}), 3},
      {"odd byte count", 5, Samples16({1, 2, 3}), 2},
      {"smaller than the file", 2, Samples16({1, 2, 3}), 1},
      {"zero", 0, Samples16({1, 2, 3}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavLayout w;
    w.data = c.data;
    w.declaredSize = c.declared;
    EXPECT_EQ(speech_.ReadWAV(Write("lying.wav", MakeWav(w))), 1);
    EXPECT_EQ(speech_.SampleCount(), c.samples);
    EXPECT_EQ(speech_.Signal().size(), c.samples);
  }
  // The report is not emptied between cases, so the line from the first case is still in it.
  EXPECT_THAT(report_.str(), HasSubstr("Data chunk cut short     : 6 of 1000000 bytes"));
}

TEST_F(SpeechFrameTest, Windows) {
  // 100 Hz: a frame of 0.04 s is 4 samples.
  WavLayout w;
  w.rate = 100;
  w.data = Samples16(std::vector<std::int16_t>(10, 100));
  ASSERT_EQ(speech_.ReadWAV(Write("w.wav", MakeWav(w))), 1);
  // One sample of shift gives a frame per sample, 10 in all. The last starts at sample 9 and needs
  // 4, which makes the 3 padded samples checked at the end.
  ASSERT_EQ(speech_.EnFrame(0.04, 0.01, CSpeechFrame::kHann), 10u);
  auto window = [&] {
    return std::vector<double>(speech_.Window().begin(), speech_.Window().end());
  };
  // The cosine runs over the frame length N, not N - 1: 0.5 - 0.5 cos(2 pi n / 4) gives 0, 0.5, 1,
  // 0.5. The window thus does not return to 0 at its last sample.
  EXPECT_THAT(window(), testing::Pointwise(testing::DoubleNear(1e-15), {0.0, 0.5, 1.0, 0.5}));
  // MakeWindow changes the window without framing again; its length of 4 comes from the EnFrame
  // call above.
  EXPECT_EQ(speech_.MakeWindow(CSpeechFrame::kHamming), 4u);
  EXPECT_THAT(window(), testing::Pointwise(testing::DoubleNear(1e-15), {0.08, 0.54, 1.0, 0.54}));
  EXPECT_EQ(speech_.GetWindowType(), 1);
  // A type that is not known gives a window of ones, and the number is still kept as the type.
  EXPECT_EQ(speech_.MakeWindow(7), 4u);
  EXPECT_THAT(window(), ElementsAre(1.0, 1.0, 1.0, 1.0));
  EXPECT_EQ(speech_.GetWindowType(), 7);
  EXPECT_EQ(speech_.SamplesPadded(), 3u);
}

TEST_F(SpeechFrameTest, EdgesOfFraming) {
  CSpeechFrame empty;
  empty.SetReportStream(&report_);
  // Nothing has been read yet, so there is neither a signal to frame nor a frame length for a
  // window.
  EXPECT_EQ(empty.EnFrame(0.04, 0.01, 2), 0u);
  EXPECT_EQ(empty.MakeWindow(2), 0u);

  WavLayout w;
  w.data = Samples16(std::vector<std::int16_t>(100, 7));  // shorter than one 160-sample shift
  ASSERT_EQ(speech_.ReadWAV(Write("short.wav", MakeWav(w))), 1);
  // Frames are counted in whole shifts, and 100 / 160 is 0. The signal itself stays as read.
  EXPECT_EQ(speech_.EnFrame(0.04, 0.01, 2), 0u);
  EXPECT_EQ(speech_.FrameCount(), 0u);
  EXPECT_EQ(speech_.Signal().size(), 100u);

  // A shift below one sample is refused instead of dividing by 0.
  EXPECT_EQ(speech_.EnFrame(0.04, 0.00001, 2), 0u);
  EXPECT_EQ(speech_.EnFrame(0.04, 0.0, 2), 0u);
  // Still the 160 samples from the first call: a refused shift does not replace the one in use.
  EXPECT_EQ(speech_.FrameShiftSamples(), 160u);
}

}  // namespace

namespace {

TEST_F(SpeechFrameTest, SurvivesMutatedHeaders) {
  // Random changes to the header and cuts of a valid file: ReadWAV either fails or gives
  // a signal whose frames all lie inside the sample array.
  WavLayout w;
  w.data = Samples16(std::vector<std::int16_t>(400, 1000));
  const std::string valid = MakeWav(w);
  // A fixed seed gives the same 200 files on each run, so a failure can be repeated.
  std::mt19937 gen(5);
  for (int round = 0; round < 200; ++round) {
    std::string bytes = valid;
    // Up to three of the 44 header bytes change in a round; the same position may be drawn twice.
    // About half of the files are then cut to a random length, possibly 0.
    for (int e = 0; e < 3; ++e) bytes[gen() % 44] = static_cast<char>(gen() % 256);
    if (gen() % 2 == 0) bytes.resize(gen() % bytes.size());
    if (speech_.ReadWAV(Write("m.wav", bytes)) == 0) {
      EXPECT_EQ(speech_.SampleCount(), 0u);
      continue;
    }
    // The samples reported cannot take up more bytes than the file has, whatever sizes its header
    // claims.
    ASSERT_LE(speech_.SampleCount() * (speech_.BitsPerSample() / 8u), bytes.size());
    // Frames of 4 ms suit the 400 samples of the valid file: at 16 kHz they are 64 samples long. A
    // changed rate may also give 0 frames, and then there is nothing to check.
    const unsigned frames = speech_.EnFrame(0.004, 0.001, CSpeechFrame::kHann);
    for (unsigned i = 0; i < frames; ++i) {
      const auto f = speech_.Frame(i);
      ASSERT_LE(f.data() + f.size(),
                speech_.PaddedSamples().data() + speech_.PaddedSamples().size());
    }
  }
}

}  // namespace
