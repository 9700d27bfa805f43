// Batch resynthesis through Praat without a window: the result has the recording's
// length and Praat's pitch of it follows the model of the PAC file; every failure is a
// message and leaves an existing output file alone.
#include <gtest/gtest.h>

#include <cmath>

#include "core/model_params.h"
#include "io/pac_file.h"
#include "io/praat_resynthesis.h"
#include "io/speech_frame.h"
#include "praat_session.h"

namespace {

using namespace editor;
using namespace base;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_praat::ReadText;

// Praat's pitch of a sound, one value per line ("--undefined--" when unvoiced).
constexpr const char* kPitchListing = R"(form Pitch listing
  sentence Sound_file
  sentence Out_file
endform
Read from file: sound_file$
To Pitch: 0.01, 80, 400
n = Get number of frames
for i to n
  t = Get time from frame number: i
  f = Get value in frame: i, "Hertz"
  appendFileLine: out_file$, fixed$(t, 4), " ", f
endfor
)";

// Each test gets a new fixture object, so a test may break its own job or files without touching
// another test. SetUp prepares a spoken take.wav and a take.PAC beside it and fills job with their
// absolute paths; the tests run that job, a changed copy of it, or the command line program on the
// same files.
class BatchResynthesisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto praat = FindOnPath("praat");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a half-filled
    // job.
    ASSERT_TRUE(praat) << "praat is not installed (scripts/install-deps.sh)";
    job.praatProgram = *praat;
    job.wavPath = dir.path() / "take.wav";
    job.pacPath = dir.path() / "take.PAC";
    // The output has a folder of its own, apart from both inputs. CommandLine names the same file
    // relative to dir as stimuli/take_out.wav.
    job.outputPath = dir.path() / "stimuli" / "take_out.wav";
    fs::create_directories(job.outputPath.parent_path());
    ASSERT_EQ(test_praat::MakeSpeech(job.wavPath, "Where were you a year ago? We were away."), "");

    // A phrase command and an accent on a low base: a contour from 85 to about 180 Hz.
    params.Fb = 80;
    params.phrases.InsertFull({0.0, 10.0, 0.5, 2.0});
    params.tones.InsertFull({0.5, 1.0, 0.4, 0.0, 0.0, 0.0, 20.0});
    params.frameCount = 200;
    // The file is written from params, which stays in the fixture: the tests take the expected
    // pitch from params.LnF0 and need not read the PAC file back. A status of 1 means success
    // here.
    ASSERT_EQ(WritePacFile(job.pacPath.string(), params).status, 1);
  }
  // A file that ReadWAV cannot read counts as 0 samples, so a missing output never matches the
  // length of a readable recording.
  unsigned Samples(const fs::path& path) {
    CSpeechFrame speech;
    return speech.ReadWAV(path.string()) == 1 ? speech.SampleCount() : 0;
  }

  test_praat::TempFolder dir;
  BatchResynthesis job;
  ModelParams params;
};

TEST_F(BatchResynthesisTest, FollowsTheModelOfThePacFile) {
  const BatchResult result = ResynthesiseWithPraat(job);
  ASSERT_TRUE(result.ok) << result.message;
  // The model changes the pitch only; the count must match to the sample, not just roughly.
  EXPECT_EQ(Samples(job.outputPath), Samples(job.wavPath));

  const fs::path script = dir.path() / "listing.praat";
  const fs::path listing = dir.path() / "listing.txt";
  std::ofstream(script) << kPitchListing;
  // The two paths after the script fill the form's fields in order, Sound_file and then Out_file.
  // The script only appends to the listing, so that file must not exist before the run; the test's
  // new folder sees to that.
  ASSERT_EQ(test_praat::RunTool("praat",
                                {"--no-pref-files", "--run", script.string(),
                                 job.outputPath.string(), listing.string()},
                                dir.path()),
            "");
  std::istringstream lines(ReadText(listing));
  double t = 0;
  // Read as text because unvoiced frames hold "--undefined--". Extracting that into a number would
  // put the stream into its failed state and end the loop at the first unvoiced frame.
  std::string f;
  int voiced = 0, close = 0;
  while (lines >> t >> f) {
    if (f == "--undefined--") continue;
    ++voiced;
    // Same bounds as for the editor's resynthesis: PSOLA puts every period on the
    // target, Praat's tracker resolves it well within 3 %.
    if (std::abs(std::stod(f) / std::exp(params.LnF0(t)) - 1.0) < 0.03) ++close;
  }
  // Without this bound a listing with no voiced frame would pass the next check, since 0 >= 0
  // holds.
  EXPECT_GT(voiced, 50);
  // Integer division rounds the limit down: with 51 voiced frames it is 51 * 95 / 100 = 48, so
  // three frames may miss the target.
  EXPECT_GE(close, voiced * 95 / 100) << ReadText(listing);
}

TEST_F(BatchResynthesisTest, FailuresAreReportedAndKeepTheOldOutput) {
  // The old content is what the last checks look for: a run that opened the output before it was
  // sure of success would have emptied it.
  std::ofstream(job.outputPath) << "old stimulus";
  const fs::path hanging = dir.path() / "hanging-praat";
  // The sleep is far longer than the 500 ms the hanging case allows, so only the timeout can end
  // that run.
  std::ofstream(hanging) << "#!/bin/sh\nsleep 60\n";
  fs::permissions(hanging, fs::perms::owner_all);

  struct Case {
    const char* name;
    // Applied to a copy of job, so what one case breaks is whole again in the next. The lambdas
    // capture by reference and must run while dir and this array are alive, as they do in the loop
    // below.
    std::function<void(BatchResynthesis&)> change;
    std::string start;  // the message begins with this
  };
  const Case cases[] = {
      {"no recording", [&](auto& j) { j.wavPath = dir.path() / "missing.wav"; },
       "Cannot read the recording \"" + (dir.path() / "missing.wav").string() + "\""},
      {"no PAC file", [&](auto& j) { j.pacPath = dir.path() / "missing.PAC"; },
       "Cannot read the PAC file \"" + (dir.path() / "missing.PAC").string() + "\""},
      {"Praat fails", [&](auto& j) { j.praatProgram = "/bin/false"; },
       "Praat did not resynthesise \"" + job.wavPath.string() + "\": false ended with status 1."},
      {"Praat hangs",
       [&](auto& j) {
         j.praatProgram = hanging;
         // The limit comes back in the message in seconds: 500 ms reads as "0.5 s".
         j.timeout = 500ms;
       },
       "Praat did not resynthesise \"" + job.wavPath.string() +
           "\": hanging-praat did not end within 0.5 s and was stopped."},
      {"output is the recording", [&](auto& j) { j.outputPath = j.wavPath; },
       "The output \"" + job.wavPath.string() + "\" is the recording itself."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchResynthesis failing = job;
    c.change(failing);
    const BatchResult result = ResynthesiseWithPraat(failing);
    EXPECT_FALSE(result.ok);
    // Only the beginning is compared, so a message may go on with more detail. If it is shorter
    // than c.start, substr returns what there is and the comparison fails without throwing.
    EXPECT_EQ(result.message.substr(0, c.start.size()), c.start) << result.message;
  }
  // Checked once after all cases, as none of them may touch the old output. The last case aimed
  // its output at the recording, hence the look at the recording as well.
  EXPECT_EQ(ReadText(job.outputPath), "old stimulus");
  EXPECT_GT(Samples(job.wavPath), 0u);
}

TEST_F(BatchResynthesisTest, RefusesAnOutputThatIsAnInputUnderAnotherName) {
  // The bytes of both inputs are kept to compare at the end, because a refusal that comes after
  // the output was opened would still have destroyed the input.
  const std::string wav = ReadText(job.wavPath), pac = ReadText(job.pacPath);
  // A hard link is a second name for the same file and has no target to resolve, so comparing
  // cleaned-up paths cannot find it; the files themselves must be compared. A symbolic link is
  // found by following it.
  fs::create_hard_link(job.wavPath, dir.path() / "hard.wav");
  fs::create_symlink(job.wavPath, dir.path() / "soft.wav");
  fs::create_hard_link(job.pacPath, dir.path() / "hard.PAC.wav");
  fs::create_symlink(job.pacPath, dir.path() / "soft.PAC.wav");
  // Joining with "." keeps the dot in the path, so "dir/./take.wav" differs as text from
  // job.wavPath although it names the same file.
  const struct {
    const char* name;
    fs::path output;
    const char* what;
  } cases[] = {
      {"the recording through ./", dir.path() / "." / "take.wav", "the recording"},
      {"a hard link to the recording", dir.path() / "hard.wav", "the recording"},
      {"a symbolic link to the recording", dir.path() / "soft.wav", "the recording"},
      {"the PAC file through ./", dir.path() / "." / "take.PAC", "the PAC file"},
      {"a hard link to the PAC file", dir.path() / "hard.PAC.wav", "the PAC file"},
      {"a symbolic link to the PAC file", dir.path() / "soft.PAC.wav", "the PAC file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchResynthesis refused = job;
    refused.outputPath = c.output;
    const BatchResult result = ResynthesiseWithPraat(refused);
    EXPECT_FALSE(result.ok);
    // The message repeats the output as the caller wrote it, not the file it leads to, and says
    // which input was hit.
    EXPECT_EQ(result.message, "The output \"" + c.output.string() + "\" is " + c.what + " itself.");
  }
  EXPECT_EQ(ReadText(job.wavPath), wav);
  EXPECT_EQ(ReadText(job.pacPath), pac);

  // The program says so and fails.
  ProcessRequest request;
  request.program = fs::path(BUILD_ROOT_DIR) / "editor/tools/pwresynth";
  request.workingDir = dir.path();
  request.outputPath = dir.path() / "pwresynth.log";
  // Relative names are resolved against workingDir, where SetUp put the inputs, and must appear
  // unchanged in the message.
  request.arguments = {"take.wav", "take.PAC", "./soft.wav"};
  EXPECT_EQ(RunProcess(request).exitStatus, 1);
  // The whole log is compared, so the program may print nothing besides this one line.
  EXPECT_EQ(ReadText(request.outputPath),
            "pwresynth: The output \"./soft.wav\" is the recording itself.\n");
  EXPECT_EQ(ReadText(job.wavPath), wav);
}

TEST_F(BatchResynthesisTest, CommandLine) {
  const fs::path program = fs::path(BUILD_ROOT_DIR) / "editor/tools/pwresynth";
  ProcessRequest request;
  request.program = program;
  request.workingDir = dir.path();
  request.outputPath = dir.path() / "pwresynth.log";
  request.arguments = {job.wavPath.string(), job.pacPath.string()};
  // Status 2 is for a wrong command line, here a missing output argument; status 1, checked
  // further down, is for a job that was understood but failed.
  EXPECT_EQ(RunProcess(request).exitStatus, 2);
  EXPECT_NE(ReadText(request.outputPath).find("usage: pwresynth"), std::string::npos);

  request.arguments = {"take.wav", "take.PAC", "stimuli/take_out.wav"};
  const ProcessResult run = RunProcess(request);
  EXPECT_TRUE(run.ok()) << run.message << ReadText(request.outputPath);
  // The program wrote through a relative path and job.outputPath is absolute; both name the same
  // file, so this also shows that the working folder was used.
  EXPECT_EQ(Samples(job.outputPath), Samples(job.wavPath));

  request.arguments = {"take.wav", "missing.PAC", "out.wav"};
  EXPECT_EQ(RunProcess(request).exitStatus, 1);
  EXPECT_NE(ReadText(request.outputPath).find("pwresynth: Cannot read the PAC file"),
            std::string::npos);
  // A failed run must not leave an empty or partial file where there was none before.
  EXPECT_FALSE(fs::exists(dir.path() / "out.wav"));
}

}  // namespace
