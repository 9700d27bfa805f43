/*
 * Runs the extraction on records held in memory. RunOnContour cleans the records, fills a Run by
 * hand where the console program parses arguments and reads files, and passes it to
 * RunContourSteps. The stages exchange their PAC text through a local RunMemory, which is parsed
 * at the end to give the commands.
 */
#include "extract/run/contour_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "extract/contour_input.h"
#include "extract/model/run_state.h"
#include "extract/pac_file.h"
#include "extract/run/driver.h"
#include "extract/stages/refinement.h"
#include "extract/syllable_labels.h"

namespace extract {

namespace {

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The stream stores its buffer address and size in data and size, so these are declared, and thus
// initialised, before file. They are up to date only after a flush or close, hence the flush in
// Take; the buffer is freed after the close, which may still use it.
struct MemoryStream {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&data, &size);
  ~MemoryStream() {
    if (file != nullptr) std::fclose(file);
    std::free(data);
  }
  std::string Take() {
    std::fflush(file);
    return std::string(data, size);
  }
};

}  // namespace

ContourRunResult RunOnContour(std::vector<F0Rec> records, const ContourRunOptions& options,
                              RunIo io) {
  ContourRunResult result;
  if (records.size() > static_cast<std::size_t>(kMaxFrames)) {
    std::fprintf(io.err, "*** error : the contour has more than %i frames.\n", kMaxFrames);
    result.status = -1;
    return result;
  }
  for (F0Rec& r : records) {
    r.f0 = Finite(r.f0) < 0.0f ? 0.0f : Finite(r.f0);
    r.voicing = Finite(r.voicing);
    r.intensity = Finite(r.intensity);
    r.strength = Finite(r.strength);
  }

  RunMemory memory;
  memory.filter = options.filterText;
  MemoryStream syllables;
  memory.syllables = syllables.file;
  // Must precede the copy into run.io, or the stages would go to files on disk.
  io.memory = &memory;

  // The parameters as the command line gives them: "0 4 error Fb|auto alpha".
  Run run;
  run.io = io;
  run.variant = *options.variant;
  run.refined = options.mode != ExtractionMode::kDefault ? 1 : 0;
  run.negative_accents = options.mode == ExtractionMode::kContura ? 1 : 0;
  // Entry 0 starts at the first command stage, and exit 4 matches none of the early exits 1, 2 and
  // 3.
  run.entry = 0;
  run.exit = 4;
  run.error = options.error;
  run.fixed_fb = options.fbHz ? 1 : 0;
  if (options.fbHz) run.Fb = *options.fbHz;
  // The default of 2 1/s becomes 0.02 per frame and tp_frames 50; alphaPerS must not be 0.
  run.alpha_f = options.alphaPerS / 100.0f;
  run.tp_frames = 1.0f / run.alpha_f;
  run.fb_search = InitialFbSearch();
  run.name = options.name;
  run.f0_rec = std::move(records);
  run.n_frames = static_cast<int>(run.f0_rec.size());
  if (!options.labelPath.empty()) {
    run.use_labels = 1;
    ReadSyllableLabels(options.labelPath, run.labels, run.io);
  }

  const ContourSteps steps = RunContourSteps(run, nullptr);
  // Taken before the check below, so a run that fails later still returns its syllable lines.
  result.syllableTable = syllables.Take();
  result.status = steps.status;
  if (!steps.completed) return result;
  result.pacText = memory.pac;
  base::Result<formats::PacFile> read =
      formats::ParsePac(memory.pac, PacPath(run.name), formats::PacRules::kExtraction);
  if (!read.ok()) {
    std::fprintf(io.err, "*** error : PAC-file %s.\n", read.message().c_str());
    result.status = -1;
    return result;
  }
  result.commands = std::move(*read);
  result.totalError = steps.total_error;
  result.completed = true;
  return result;
}

}  // namespace extract
