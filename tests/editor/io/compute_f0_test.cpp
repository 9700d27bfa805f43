/*
 * Checks the F0 computation on three levels: the library call that fills a table and a list of
 * pitch frames, the wav2f0 program that writes the same contour as text, and the loading of a
 * recording that has no F0 file. Accuracy is measured against known sawtooth steps and against a
 * Praat analysis, which is parsed and then compared frame by frame. The program tests run in a
 * temporary folder for each test and judge exit status, messages and files. Conturon is run on the
 * program's output to show that the two formats fit together.
 */
#include "io/compute_f0.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/recording.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"
#include "support/wav.h"

namespace fs = std::filesystem;
using editor::CSpeechFrame;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

const fs::path kWav = fs::path(TEST_DATA_DIR) / "wav";
const std::string kWav2f0 = std::string(BUILD_ROOT_DIR) + "/wav2f0/wav2f0";
const fs::path kExtractDir = fs::path(BUILD_ROOT_DIR) / "extract";

using RunResult = test_support::ProgramResult;
using test_support::RunProgram;
inline std::string ReadFile(const fs::path& p) { return test_support::ReadAll(p); }

// Praat's chosen F0 per frame (first candidate; 0 unvoiced) and the frame times.
struct PraatPitch {
  double x1 = 0.0;
  double dx = 0.0;
  std::vector<double> f0;
};

// Reads Praat's text format line by line instead of parsing its structure. The searches with
// position 0 are prefix tests, so x1 and dx count only at the start of a line, while the candidate
// lines may be indented.
PraatPitch ReadPraatPitch(const fs::path& p) {
  PraatPitch pitch;
  std::ifstream in(p);
  std::string line;
  bool wantFrequency = false;
  while (std::getline(in, line)) {
    // Takes the text after the first "=" of the current line; std::stod skips the leading blank
    // and throws when no number follows.
    const auto value = [&] { return std::stod(line.substr(line.find('=') + 1)); };
    if (line.rfind("x1 = ", 0) == 0) pitch.x1 = value();
    if (line.rfind("dx = ", 0) == 0) pitch.dx = value();
    // A frame may list several candidates, each with its own frequency line. The flag lets through
    // just the first frequency after "candidates [1]:", which keeps one f0 entry per frame.
    if (line.find("candidates [1]:") != std::string::npos) wantFrequency = true;
    if (wantFrequency && line.find("frequency = ") != std::string::npos) {
      pitch.f0.push_back(value());
      wantFrequency = false;
    }
  }
  return pitch;
}

// The two rates have different denominators: all compared frames for the voicing error, and only
// those voiced on both sides for the pitch error.
struct Agreement {
  double voicingDecisionError = 0.0;  // fraction of frames
  double grossPitchError = 0.0;       // fraction of frames voiced in both
};

// Each Praat frame against the row nearest to its time.
Agreement Compare(const PraatPitch& praat, const std::vector<editor::PitchFrame>& ours) {
  int frames = 0, decisions = 0, both = 0, gross = 0;
  for (std::size_t i = 0; i < praat.f0.size(); ++i) {
    // Our rows are 0.01 s apart, so time divided by 0.01 is the row number. With x1 = 0.02, dx =
    // 0.01 and i = 3 the time is 0.05 s and k is 5. Rounding is needed because Praat's first frame
    // need not lie on a multiple of the step.
    const auto k = static_cast<std::size_t>(std::lround((praat.x1 + i * praat.dx) / 0.01));
    // Praat frames past our last row are left out of every count, the denominator included.
    if (k >= ours.size()) continue;
    ++frames;
    const double f = ours[k].f0Hz;
    const double ref = praat.f0[i];
    // Zero means unvoiced on both sides. A frame on which the two disagree counts as a voicing
    // error only and never reaches the pitch comparison.
    if ((f > 0) != (ref > 0)) {
      ++decisions;
    } else if (f > 0) {
      ++both;
      // A gross error is a deviation of more than 20 percent of Praat's value: for 200 Hz,
      // anything below 160 or above 240 Hz, which catches octave jumps.
      if (std::abs(f - ref) > 0.2 * ref) ++gross;
    }
  }
  // If no frame could be compared the quotient is 0/0, a NaN, and the EXPECT_LT checks on it fail
  // rather than pass.
  return {static_cast<double>(decisions) / frames, static_cast<double>(gross) / both};
}

class ComputeF0Test : public testing::Test {
 protected:
  // The reports of speech_ go into a string stream, away from the test's own output.
  void SetUp() override { speech_.SetReportStream(&report_); }

  // The order of the members matters: dir_ is initialised from tempDir_, and report_ stands before
  // speech_ so that the stream outlives the object that was given its address.
  test_support::TempDir tempDir_{"compute-f0"};
  fs::path dir_ = tempDir_.path();
  std::ostringstream report_;
  CSpeechFrame speech_;
};

}  // namespace

TEST_F(ComputeF0Test, FillsTheTableAndLeavesTheFramingAlone) {
  ASSERT_EQ(speech_.ReadWAV((kWav / "f0-step-110-220-at-0.5s.wav").string()), 1);
  ASSERT_EQ(speech_.EnFrame(0.04, 0.01, CSpeechFrame::kHamming), 100u);
  // A copy is taken, not a view, so that the comparison at the end can reveal a change made in
  // place.
  const std::vector<double> paddedBefore(speech_.PaddedSamples().begin(),
                                         speech_.PaddedSamples().end());
  editor::F0Table table;
  std::ostringstream report;
  ASSERT_EQ(editor::ComputeF0(table, speech_, report), 100u);
  EXPECT_THAT(report.str(), StartsWith("Start computing...\nEnd computing! (elapsed "));
  EXPECT_THAT(report.str(), testing::EndsWith(" secs)\n"));

  EXPECT_EQ(table.RowCount(), 100u);
  EXPECT_EQ(table.ValueColumnCount(), 1);
  EXPECT_EQ(table.ColumnName(0), "time");
  EXPECT_EQ(table.ColumnName(1), "f0_hz");
  // The sawtooth steps from 110 Hz to 220 Hz at 0.5 s: the rows show it there.
  std::size_t firstHigh = 0;
  while (firstHigh < table.RowCount() && table.F0At(firstHigh) < 165.0) ++firstHigh;
  // 165 Hz is the midpoint of 110 and 220, so the loop stops at the first row nearer the upper
  // tone. At 0.01 s per row the step at 0.5 s is row 50; one row of tolerance allows for the
  // analysis window straddling the step.
  EXPECT_NEAR(static_cast<double>(firstHigh), 50.0, 1.0);
  EXPECT_NEAR(table.F0At(25), 110.0, 2.0);
  EXPECT_NEAR(table.F0At(75), 220.0, 4.0);
  EXPECT_DOUBLE_EQ(table.TimeAt(50), 0.5);

  // 0.04 s in 640 samples means 16000 samples per second; the framing set before the computation
  // must still be in force after it.
  EXPECT_EQ(speech_.FrameLengthSamples(), 640u);
  EXPECT_EQ(speech_.GetWindowType(), CSpeechFrame::kHamming);
  EXPECT_EQ(std::vector<double>(speech_.PaddedSamples().begin(), speech_.PaddedSamples().end()),
            paddedBefore);
}

TEST_F(ComputeF0Test, AgreesWithPraatOnSpeech) {
  // speech-en.Pitch: Praat's "To Pitch 0.01 80 400" of the same recording.
  ASSERT_EQ(speech_.ReadWAV((kWav / "speech-en.wav").string()), 1);
  editor::F0Table table;
  std::vector<editor::PitchFrame> frames;
  std::ostringstream report;
  editor::ComputeF0(table, speech_, report, &frames);
  const PraatPitch praat = ReadPraatPitch(kWav / "speech-en.Pitch");
  // Guards the parser: a file read only in part would otherwise give error rates over a few
  // frames.
  ASSERT_EQ(praat.f0.size(), 341u);
  const Agreement a = Compare(praat, frames);
  EXPECT_LT(a.voicingDecisionError, 0.05);
  EXPECT_LT(a.grossPitchError, 0.02);
}

TEST(WriteF0Ascii, OneLinePerFrame) {
  std::ostringstream out;
  // The first value of each frame is not written. The voicing flag is derived from F0 (0 for 0.0,
  // 1 for 123.456789) and the intensity is scaled by 10000, so 0.25 becomes 2500.
  editor::WriteF0Ascii(out, {{0.0, 0.0, 0.25, 0.4}, {0.01, 123.456789, 1.0, 0.9}});
  EXPECT_EQ(out.str(),
            "0.000000 0.000000 2500.000000 0.400000\n"
            "123.456789 1.000000 10000.000000 0.900000\n");
}

TEST_F(ComputeF0Test, Wav2f0WritesTheCompanionContour) {
  const fs::path wav = dir_ / "s1.wav";
  fs::copy_file(kWav / "speech-en.wav", wav);
  // No output path is given, so the contour must appear beside the recording, as s1.f0_ascii.
  const RunResult r = RunProgram({kWav2f0, wav.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("343 frames"));
  std::istringstream lines(ReadFile(dir_ / "s1.f0_ascii"));
  std::string line;
  int count = 0;
  int voiced = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    double f0 = -1, flag = -1, intensity = -1, strength = -1;
    ASSERT_TRUE(fields >> f0 >> flag >> intensity >> strength) << line;
    EXPECT_EQ(flag, f0 > 0 ? 1.0 : 0.0) << line;
    EXPECT_GE(intensity, 0.0);
    EXPECT_LE(intensity, 10000.0);
    voiced += f0 > 0;
    ++count;
  }
  // 343 steps cover 54880 samples; the 135 left over add no line.
  EXPECT_EQ(count, 343);  // 55015 samples / 160
  EXPECT_GT(voiced, 150);

  // A narrower F0 range: the 110 Hz half of the step is below it.
  const fs::path step = dir_ / "step.f0_ascii";
  ASSERT_EQ(RunProgram({kWav2f0, "--min-f0", "150", "--max-f0", "500",
                        (kWav / "f0-step-110-220-at-0.5s.wav").string(), step.string()},
                       dir_)
                .status,
            0);
  std::istringstream stepLines(ReadFile(step));
  std::vector<double> stepF0;
  for (std::string l; std::getline(stepLines, l);) stepF0.push_back(std::stod(l));
  ASSERT_EQ(stepF0.size(), 100u);
  EXPECT_EQ(stepF0[25], 0.0);
  EXPECT_NEAR(stepF0[75], 220.0, 4.0);

  // An explicit output path; an existing file there is replaced.
  const fs::path out = dir_ / "other.f0_ascii";
  // The temporary stream is destroyed at the end of the statement, so the old text is on disk
  // before the program starts.
  std::ofstream(out) << "old\n";
  EXPECT_EQ(RunProgram({kWav2f0, wav.string(), out.string()}, dir_).status, 0);
  EXPECT_EQ(ReadFile(out), ReadFile(dir_ / "s1.f0_ascii"));
}

TEST_F(ComputeF0Test, Wav2f0Errors) {
  const RunResult usage = RunProgram({kWav2f0}, dir_);
  EXPECT_EQ(usage.status, 1);
  EXPECT_THAT(usage.err, StartsWith("Usage: "));

  const RunResult stereo =
      RunProgram({kWav2f0, (kWav / "stereo.wav").string(), (dir_ / "x.f0_ascii").string()}, dir_);
  // Averaging the channels is a notice on the error stream, not a failure: the status stays 0 and
  // the contour is written.
  EXPECT_EQ(stereo.status, 0);
  EXPECT_THAT(stereo.err, HasSubstr("2 channels averaged into one"));
  EXPECT_TRUE(fs::exists(dir_ / "x.f0_ascii"));
  fs::remove(dir_ / "x.f0_ascii");

  const RunResult missing = RunProgram({kWav2f0, (dir_ / "none.wav").string()}, dir_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("cannot open"));

  const std::string wav = (kWav / "tone-220hz-1s.wav").string();
  struct BadOption {
    std::vector<std::string> args;
    const char* message;
  };
  // In order: a missing value, a word, a negative number, a floor above the ceiling, and a ceiling
  // too high for the recording's sampling rate. The first case has no recording at all, so the
  // complaint about the option must come before the usage text.
  const BadOption bad[] = {
      {{"--min-f0"}, "--min-f0 needs a frequency in Hz"},
      {{"--max-f0", "high", wav}, "--max-f0 needs a frequency in Hz"},
      {{"--min-f0", "-5", wav}, "--min-f0 needs a frequency in Hz"},
      {{"--min-f0", "300", "--max-f0", "200", wav}, "must lie below the highest"},
      {{"--max-f0", "9000", wav}, "below half the sampling rate"},
  };
  for (const BadOption& b : bad) {
    SCOPED_TRACE(b.message);
    std::vector<std::string> args = {kWav2f0};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const RunResult r = RunProgram(args, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(b.message));
  }

  // A recording that already carries the contour's extension makes the default output name equal
  // to the input name. The unchanged size shows that it was not overwritten.
  const fs::path self = dir_ / "a.f0_ascii";
  fs::copy_file(kWav / "tone-220hz-1s.wav", self);
  const RunResult same = RunProgram({kWav2f0, self.string()}, dir_);
  EXPECT_EQ(same.status, 1);
  EXPECT_THAT(same.err, HasSubstr("would replace the recording"));
  EXPECT_EQ(fs::file_size(self), fs::file_size(kWav / "tone-220hz-1s.wav"));
}

// A recording without samples has no contour: an error, and no empty contour that would
// pass for one (plain and A-law, as the header says).
TEST_F(ComputeF0Test, Wav2f0RefusesARecordingWithoutSamples) {
  for (const std::uint16_t tag : {std::uint16_t{1}, std::uint16_t{6}}) {
    SCOPED_TRACE(tag);
    test_support::WavLayout layout;
    layout.formatTag = tag;
    // The sample width must match the format tag: 16 bits for tag 1, 8 bits for tag 6.
    layout.bits = tag == 1 ? 16 : 8;
    const fs::path wav = dir_ / "empty.wav";
    std::ofstream(wav, std::ios::binary) << test_support::MakeWav(layout);
    const RunResult r = RunProgram({kWav2f0, wav.string()}, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("holds no samples"));
    EXPECT_FALSE(fs::exists(dir_ / "empty.f0_ascii"));
  }
}

TEST_F(ComputeF0Test, OpeningARecordingWithoutF0FileComputesIt) {
  const fs::path wav = dir_ / "step.wav";
  fs::copy_file(kWav / "f0-step-110-220-at-0.5s.wav", wav);
  editor::F0Table table;
  // The computation reports to standard output here, as no other stream is handed in. The capture
  // is ended before the first ASSERT, since an early return would leave it running for later
  // tests.
  testing::internal::CaptureStdout();
  const editor::LoadedRecording rec =
      editor::LoadRecording(wav.string(), speech_, table, editor::RecordingServices{});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(rec.status, 1) << rec.message;
  EXPECT_FALSE(rec.f0FromFile);
  EXPECT_THAT(out, HasSubstr("Start computing...\n"));
  ASSERT_EQ(table.RowCount(), 100u);
  EXPECT_EQ(table.ColumnName(1), "f0_hz");
  EXPECT_NEAR(table.F0At(25), 110.0, 2.0);
  // The recording carries the natural logarithm of F0; a tolerance of 0.02 there is about 2
  // percent, or some 4 Hz at 220 Hz.
  EXPECT_NEAR(rec.f0LnValues[75], std::log(220.0), 0.02);
  EXPECT_FALSE(fs::exists(dir_ / "step.f0_ascii")) << "the computed F0 is not written";
}

TEST_F(ComputeF0Test, ConturonRunsOnWav2f0Output) {
  fs::copy_file(kWav / "speech-en.wav", dir_ / "s1.wav");
  ASSERT_EQ(RunProgram({kWav2f0, (dir_ / "s1.wav").string()}, dir_).status, 0);
  // Conturon is started in the temporary folder with a bare file name, and the filter file is
  // placed next to its input there.
  fs::copy_file(kExtractDir / "accent1Hz.fir", dir_ / "accent1Hz.fir");
  const RunResult r = RunProgram(
      {(kExtractDir / "Conturon").string(), "s1.f0_ascii", "1", "3", "0.0001", "auto", "2"}, dir_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // A run that reports zero commands of both kinds fails here even when its exit status is 0.
  EXPECT_THAT(r.out, testing::Not(HasSubstr("number phrase commands 0 number accent commands 0")));
  EXPECT_TRUE(fs::exists(dir_ / "s1.PAC"));
}

TEST_F(ComputeF0Test, Wav2f0WritesWhatTheEditorComputes) {
  // wav2f0 stands on the pitch and formats libraries alone: its file must be the editor's
  // own F0 of the recording, line for line.
  ASSERT_EQ(speech_.ReadWAV((kWav / "speech-en.wav").string()), 1);
  editor::F0Table table;
  std::vector<editor::PitchFrame> frames;
  std::ostringstream report;
  editor::ComputeF0(table, speech_, report, &frames);
  std::ostringstream editorLines;
  editor::WriteF0Ascii(editorLines, frames);

  const fs::path out = dir_ / "s1.f0_ascii";
  const RunResult r = RunProgram({kWav2f0, (kWav / "speech-en.wav").string(), out.string()}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  // Comparing the text makes the two computations agree to all printed decimals and in the number
  // of lines.
  EXPECT_EQ(ReadFile(out), editorLines.str());
}

TEST_F(ComputeF0Test, Wav2f0RefusesToWriteOverItsRecordingUnderAnyName) {
  // The contour is written through a rename, which would put it in the recording's place.
  const fs::path wav = dir_ / "s1.wav";
  fs::copy_file(kWav / "speech-en.wav", wav);
  const std::string original = ReadFile(wav);
  // A hard link has a different path but is the same file, so comparing path strings would miss
  // it.
  fs::create_hard_link(wav, dir_ / "hard.f0_ascii");
  fs::create_symlink(wav, dir_ / "soft.f0_ascii");
  const struct {
    const char* name;
    std::string output;
  } cases[] = {
      {"the same path", wav.string()},
      {"./ in front", "./s1.wav"},
      {"a folder and back", (dir_ / "." / "s1.wav").string()},
      {"a hard link", "hard.f0_ascii"},
      {"a symbolic link", "soft.f0_ascii"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Relative outputs are resolved against the program's working folder, dir_, where the
    // recording and both links lie.
    const RunResult r = RunProgram({kWav2f0, "s1.wav", c.output}, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "wav2f0: the output would replace the recording s1.wav\n");
    EXPECT_EQ(ReadFile(wav), original);
  }
  // Refusing must leave the links alone as well. A rename onto the symbolic link would put a
  // regular file in its place, and one onto the hard link would drop the count from 2 to 1; the
  // symbolic link does not add to that count.
  EXPECT_TRUE(fs::is_symlink(dir_ / "soft.f0_ascii"));
  EXPECT_EQ(fs::hard_link_count(wav), 2u);
}
