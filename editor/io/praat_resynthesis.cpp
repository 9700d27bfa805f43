/*
 * Resynthesises one recording by running Praat as a child process, and finds the Praat executable
 * to use. Control is a single pass: compare the paths, load recording and model, put a PitchTier,
 * a script and if needed a WAV copy into a scratch folder, run Praat there, then copy its result
 * out. A failure that is detected returns at once with a message, and the requested output is not
 * written until Praat has produced a file.
 */
#include "io/praat_resynthesis.h"

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "base/files.h"
#include "base/process.h"
#include "core/model_params.h"
#include "formats/sound_file.h"
#include "io/pac_file.h"
#include "io/pitch_tier.h"
#include "io/praat_files.h"
#include "io/praat_script.h"
#include "io/safe_write.h"
#include "io/speech_frame.h"

namespace editor {

using base::FindOnPath;
using base::IsExecutableFile;
using base::ProcessRequest;
using base::ProcessResult;
using base::RunningProgramDir;
using base::RunProcess;

namespace fs = std::filesystem;

namespace {

// Seconds per PitchTier point when the PAC file has no frame count; the same step as the script's
// To Pitch.
constexpr double kFrameStepS = 0.01;

// Returns empty text for a file that cannot be opened, so a missing log simply adds nothing to a
// message.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Every command works on the current selection, and a command that makes an object leaves that
// object selected. Hence Smooth acts on the new Pitch, and the save at the end takes the
// resynthesis, not the manipulation.
const char* BatchResynthesisScript() {
  return R"(form Resynthesise a recording with a PitchTier
  sentence Sound_file
  sentence Tier_file
  sentence Output_file
endform
sound = Read from file: sound_file$
To Pitch: 0.01, 80, 400
pitch = Smooth: 10
selectObject: sound, pitch
manipulation = To Manipulation
tier = Read from file: tier_file$
selectObject: manipulation, tier
Replace pitch tier
selectObject: manipulation
Get resynthesis (PSOLA)
Save as WAV file: output_file$
)";
}

std::optional<fs::path> FindPraatProgram() {
  // A Praat beside the program wins over one on the PATH.
  const fs::path beside = RunningProgramDir() / praat_files::kProgram;
  if (IsExecutableFile(beside)) return beside;
  return FindOnPath(praat_files::kProgram);
}

BatchResult ResynthesiseWithPraat(const BatchResynthesis& job) {
  BatchResult result;
  std::error_code ec;
  // Also under another name (./x, a hard or symbolic link): the result replaces the
  // output through a rename, and the input would be lost.
  const std::string outputName = job.outputPath.string();
  if (outputName == job.wavPath.string() || base::SameFile(outputName, job.wavPath.string())) {
    result.message = "The output \"" + outputName + "\" is the recording itself.";
    return result;
  }
  if (outputName == job.pacPath.string() || base::SameFile(outputName, job.pacPath.string())) {
    result.message = "The output \"" + outputName + "\" is the PAC file itself.";
    return result;
  }
  CSpeechFrame speech;
  std::ostringstream wavReport;
  speech.SetReportStream(&wavReport);
  formats::sound_file::ReadOptions readOptions;
  readOptions.channel = job.channel;
  base::Result<formats::sound_file::Recording> recording =
      formats::sound_file::Read(job.wavPath.string(), readOptions);
  if (!recording.ok()) {
    result.message =
        "Cannot read the recording \"" + job.wavPath.string() + "\": " + recording.message();
    return result;
  }
  // Taken before the audio is moved into speech, since the moved-from recording should not be read
  // afterwards.
  const bool plainWav = recording->plainWav;
  const std::uint32_t rateHz = recording->audio.rateHz;
  speech.TakeAudio(std::move(recording->audio), job.wavPath.string());
  ModelParams params;
  const PacReadResult pac = ReadPacFile(job.pacPath.string(), params);
  if (pac.status != 1) {
    result.message = "Cannot read the PAC file \"" + job.pacPath.string() + "\"" +
                     (pac.message.empty() ? std::string(".") : ": " + pac.message);
    return result;
  }

  base::ScopedTempDir scratch("pwresynth");
  if (scratch.path().empty()) {
    result.message = "Cannot make a temporary folder.";
    return result;
  }
  const double lengthS = speech.LengthS();
  // Without frames, a recording of 2.345 s gets floor(234.5) = 234 points; one shorter than 10 ms
  // still gets 1.
  const int points = params.frameCount >= 1
                         ? params.frameCount
                         : std::max(1, static_cast<int>(std::floor(lengthS / kFrameStepS)));
  const fs::path tier = scratch.path() / "model.PitchTier";
  std::ostringstream tierReport;
  const FileResult written =
      WritePitchTier(tier.string(), params, points, 0.0, lengthS, tierReport);
  if (written.status != 1) {
    result.message = written.message;
    return result;
  }
  const fs::path script = scratch.path() / "resynthesise.praat";
  // The temporary stream closes at the end of this statement, so the script is flushed before
  // Praat starts.
  std::ofstream(script) << BatchResynthesisScript();

  // Praat gets the one channel that was read, in a form it reads, unless the recording is
  // a plain mono WAV file already.
  fs::path wav = fs::absolute(job.wavPath, ec);
  if (!plainWav) {
    wav = scratch.path() / "input.wav";
    const std::vector<double> samples(speech.Signal().begin(), speech.Signal().end());
    const base::Status copied = formats::sound_file::WriteFloatWav(wav.string(), samples, rateHz);
    if (!copied.ok()) {
      result.message = copied.message();
      return result;
    }
  }
  // The path is a form argument, data to Praat; Praat still refuses to open a file whose
  // name holds what it takes for a line break, so say why here.
  if (const std::string refused = CheckPraatPath(wav); !refused.empty()) {
    result.message = refused;
    return result;
  }
  // Praat writes here and never sees job.outputPath, so that name needs no CheckPraatPath.
  const fs::path output = scratch.path() / "output.wav";
  ProcessRequest request;
  request.program = job.praatProgram;
  // The three paths after the script fill its form fields by position: sound, tier, output.
  request.arguments = {"--no-pref-files", "--run",       script.string(),
                       wav.string(),      tier.string(), output.string()};
  // Praat runs in the scratch folder, so a relative recording path would no longer resolve; that
  // is why wav was made absolute.
  request.workingDir = scratch.path();
  request.timeout = job.timeout;
  request.outputPath = scratch.path() / "praat.log";
  const ProcessResult run = RunProcess(request);
  // A clean exit is not enough: a run that leaves no output file counts as failed too.
  if (!run.ok() || !fs::exists(output, ec)) {
    // Read now because the log goes away with the scratch folder on return.
    std::string log = ReadAll(request.outputPath);
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    result.message = "Praat did not resynthesise \"" + job.wavPath.string() + "\"" +
                     (run.message.empty() ? std::string() : ": " + run.message) +
                     (log.empty() ? std::string() : "\n" + log);
    return result;
  }
  const std::string error = WriteFileReplacing(job.outputPath.string(), ReadAll(output));
  if (!error.empty()) {
    result.message = error;
    return result;
  }
  // Reached only after the output has been replaced; every earlier return leaves ok false.
  result.ok = true;
  return result;
}

}  // namespace editor
