// The contour conversion from the real Praat's Pitch files, and the bundled example.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace extract {
namespace {

using testing::ConturonPath;
using testing::ProgramResult;
using testing::ReadText;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteText;

const std::string kSource = PROJECT_SOURCE_DIR;
const std::string kConverter = std::string(BUILD_ROOT_DIR) + "/wav2f0/wav2f0";

// Going through env finds sox and praat on the PATH, wherever they are installed.
ProgramResult Tool(const std::vector<std::string>& args, const std::string& cwd) {
  return RunProgram("/usr/bin/env", args, cwd);
}

struct Frame {
  double f0, voicing, intensity, strength;
};

// A line that does not begin with four numbers is dropped without an error, so callers must check
// the number of frames to notice a changed format.
std::vector<Frame> ParseF0Ascii(const std::string& text) {
  std::vector<Frame> frames;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    Frame f{};
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &f.f0, &f.voicing, &f.intensity,
                    &f.strength) == 4)
      frames.push_back(f);
  }
  return frames;
}

// Follows a 110 Hz sawtooth of one second through Praat, the converter and Conturon, with each
// step reading the file of the one before. It needs sox and praat installed.
TEST(PitchToF0Ascii, ToneThroughPraatGivesItsF0) {
  TempDir dir;
  ASSERT_EQ(Tool({"sox", "-n", "-r", "16000", "-b", "16", "-c", "1", "tone.wav", "synth", "1",
                  "sawtooth", "110"},
                 dir.path().string())
                .status,
            0);
  // The pitch range of 80 to 400 Hz contains the tone. A step of 0.01 s gives about 100 frames,
  // fewer at the edges, hence the bounds of 90 frames and 80 voiced ones.
  WriteText(dir.File("pitch.praat"),
            "form Pitch\n  sentence wav\n  sentence out\nendform\n"
            "Read from file... 'wav$'\nTo Pitch... 0.01 80 400\nSmooth... 10\n"
            "Write to text file... 'out$'\n");
  const ProgramResult praat = Tool({"praat", "--no-pref-files", "--run", dir.File("pitch.praat"),
                                    dir.File("tone.wav"), dir.File("tone.Pitch")},
                                   dir.path().string());
  ASSERT_EQ(praat.status, 0) << praat.err;
  // With one argument the converter names its output after the input, tone.f0_ascii; the bundled
  // example below passes both names.
  const ProgramResult convert = RunProgram(kConverter, {"tone.Pitch"}, dir.path().string());
  ASSERT_EQ(convert.status, 0) << convert.err;

  const std::vector<Frame> frames = ParseF0Ascii(ReadText(dir.File("tone.f0_ascii")));
  ASSERT_GT(frames.size(), 90u);
  int voiced = 0;
  for (const Frame& f : frames) {
    if (f.voicing != 1.0) continue;
    ++voiced;
    EXPECT_NEAR(f.f0, 110.0, 1.0);
    EXPECT_GT(f.intensity, 0.0);
    EXPECT_GT(f.strength, 0.5);
  }
  EXPECT_GT(voiced, 80);

  // Conturon takes the contour.
  WriteText(dir.File("tone.PAC"),
            "tone\n\n\n\n\n\n100\n1\n0\n100.0\n0.01\n0.0\n0\n\n\n\n\n\n\n\n"
            "-0.4000  0.9900  0.3000  2.0000\n");
  const ProgramResult run =
      RunProgram(ConturonPath(), {"tone.wav", "4", "4", "0.0001", "110", "2"}, dir.path().string());
  EXPECT_EQ(run.status, 0) << run.err;
  // The fixed Fb of 110 overrides the 100 in the PAC file and puts the flat model on the tone.
  // Only the first digits are compared because Praat's measured pitch is not exactly 110: 0.00
  // means an error below 0.01 in ln F0, about one percent.
  EXPECT_NE(run.out.find("*******total_delta 0.00"), std::string::npos) << run.out;
}

TEST(PitchToF0Ascii, BundledExampleMatchesItsPitchFile) {
  TempDir dir;
  const ProgramResult convert =
      RunProgram(kConverter, {kSource + "/examples/speech.Pitch", dir.File("speech.f0_ascii")},
                 dir.path().string());
  ASSERT_EQ(convert.status, 0) << convert.err;
  // The comparison is of the whole text, so even a change in number formatting in the converter
  // requires the stored example to be made again.
  EXPECT_EQ(ReadText(dir.File("speech.f0_ascii")), ReadText(kSource + "/examples/speech.f0_ascii"))
      << "remake the example with scripts/make-example.sh";
}

}  // namespace
}  // namespace extract
