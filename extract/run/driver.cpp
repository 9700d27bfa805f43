#include "extract/run/driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "base/paths.h"
#include "extract/contour_input.h"
#include "extract/model/model.h"
#include "extract/pac_file.h"
#include "extract/replace_file.h"
#include "extract/stages/accent_init.h"
#include "extract/stages/phrase_init.h"
#include "extract/stages/pruning.h"
#include "extract/stages/refined_mode.h"
#include "extract/stages/refinement.h"
#include "extract/stages/smoothing.h"
#include "extract/syllable_labels.h"

namespace extract {

namespace {

constexpr const char* kUsage =
    "Usage: interpolation filename entry exit error Fb|auto alpha [label_ext]\n";
constexpr const char* kLogName = "interpolation.txt";

// Thresholds of the spike removal: a frame more than 20 % above both neighbours, or below
// 30 Hz, is no F0 value.
constexpr float kSpikeRatio = 1.2f;
constexpr float kSpikeFloorHz = 30.0f;
// Unvoiced runs longer than this many frame pairs are pauses.
constexpr int kMinPauseFrames = 40;
// The syllable table of runs with a label file, appended in the working directory.
constexpr const char* kSyllableTableName = "syl_data.dat";

// How a step leaves the run: on to the next step, straight to the table (the early exit
// points), or out of the program with a status.
enum class Next { kGoOn, kWriteTable, kEnd };
struct Step {
  Next next = Next::kGoOn;
  int status = 0;
};
constexpr Step GoOn() { return {Next::kGoOn, 0}; }
constexpr Step ToTable() { return {Next::kWriteTable, 0}; }
constexpr Step EndRun(int status) { return {Next::kEnd, status}; }

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Files the driver holds for the whole run.
struct RunFiles {
  FilePtr log;
  std::unique_ptr<ReplacingFile> table;
};

// Integer argument: leading blanks skipped, digits up to the first other character,
// 0 without a leading number.
int ReadInt(const char* text) {
  const long v = std::strtol(text, nullptr, 10);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

float ReadFloat(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

void LogOpening(const Run& run, const std::string& path) {
  std::fprintf(run.io.log, "Opening %s\n", path.c_str());
}

void UpdateModel(Run& run) {
  CommandSignals(run.accents, run.phrases, run.acc_signal, run.phr_signal);
  PhraseComponent(run.phrases, run.phr_comp);
  AccentComponent(run.accents, run.acc_comp);
}

void WriteCommands(Run& run, int stage) {
  WritePac(run.phrases, run.accents, run.ln_fb, run.name, run.n_frames, stage, run.io);
}

// Steps 1-9: command line, files, contour and its preparation.

// Step 1. Returns kGoOn with the log and the table open.
Step ReadCommandLine(int argc, char** argv, Run& run, RunFiles& files) {
  if (argc < 7) {
    std::fputs(kUsage, run.io.out);
    return EndRun(-1);
  }
  run.entry = ReadInt(argv[2]);
  run.exit = ReadInt(argv[3]);
  run.error = ReadFloat(argv[4]);
  if (std::strstr(argv[5], "auto") != nullptr) {
    run.fixed_fb = 0;
  } else {
    run.fixed_fb = 1;
    run.Fb = ReadFloat(argv[5]);
  }
  run.alpha_f = ReadFloat(argv[6]) / 100.0f;
  run.tp_frames = 1.0f / run.alpha_f;
  if (argc == 8) {
    run.use_labels = 1;
    run.label_ext = argv[7];
  }
  run.fb_search = InitialFbSearch();

  files.log.reset(std::fopen(kLogName, "a"));
  if (!files.log) {
    std::fprintf(run.io.err, "*** error : cannot open %s for appending.\n", kLogName);
    return EndRun(-1);
  }
  run.io.log = files.log.get();

  const std::string filename = argv[1];
  // The extension is looked for in the file's own name, so that a dot in a folder name
  // cannot cut the path.
  if (!base::ExtensionDot(filename, base::DotRule::kAnyDot)) {
    std::fprintf(run.io.out, "Error ! Check file name %s\n", filename.c_str());
    return EndRun(-1);
  }
  run.name = base::WithoutExtension(filename, base::DotRule::kAnyDot);

  const std::string table_path = run.name + "." + std::to_string(run.exit) + ".txt";
  LogOpening(run, table_path);
  files.table = std::make_unique<ReplacingFile>(table_path);
  if (files.table->file() == nullptr) {
    std::fprintf(run.io.err, "*** error : cannot create %s.\n", table_path.c_str());
    return EndRun(-1);
  }
  return GoOn();
}

void ReadSyllableLabelFile(Run& run, const std::string& path) {
  ReadSyllableLabels(path, run.labels, run.io);
}

// Step 2.
Step ReadInputs(Run& run) {
  const std::string f0_path = run.name + ".f0_ascii";
  LogOpening(run, f0_path);
  switch (ReadF0Ascii(f0_path, run.f0_rec, run.io)) {
    case F0ReadStatus::kRead:
      break;
    case F0ReadStatus::kMissing:
      return EndRun(0);
    case F0ReadStatus::kTooLong:
      return EndRun(-1);
  }
  run.n_frames = static_cast<int>(run.f0_rec.size());
  if (run.use_labels) {
    const std::string label_path = run.name + "." + run.label_ext;
    LogOpening(run, label_path);
    ReadSyllableLabelFile(run, label_path);
  }
  return GoOn();
}

// Step 3.
Step InitContour(Run& run) {
  const std::size_t n = static_cast<std::size_t>(run.n_frames);
  for (std::vector<float>* a :
       {&run.time, &run.lf0, &run.lf0_spline, &run.slope, &run.hfc, &run.lfc, &run.d_hfc,
        &run.d_lfc, &run.weight, &run.phr_comp, &run.acc_comp, &run.acc_signal, &run.phr_signal})
    a->assign(n, 0.0f);
  FillContour(run.f0_rec, run.time, run.lf0, run.io.log);
  return GoOn();
}

// Step 4.
Step FindStretch(Run& run) {
  if (!FindAnalysedStretch(run.lf0, run.n_f0_start, run.n_f0_stop)) {
    const char* text = "*** error : %s.f0_ascii has no stretch of three voiced frames.\n";
    std::fprintf(run.io.err, text, run.name.c_str());
    std::fprintf(run.io.log, text, run.name.c_str());
    return EndRun(-1);
  }
  std::fprintf(run.io.log, "n_f0_start %i\n", run.n_f0_start);
  std::fprintf(run.io.log, "n_f0_start %i n_f0_stop %i\n", run.n_f0_start, run.n_f0_stop);
  LogOpening(run, run.name + ".words");
  return GoOn();
}

// Step 5.
Step PrepareLogContour(Run& run) {
  if (run.variant.remove_spikes) RemoveSpikes(kSpikeRatio, kSpikeFloorHz, run.lf0, run.io.out);
  TakeLogarithms(run.lf0, run.lf0_spline, run.weight);
  return GoOn();
}

// Step 6.
Step SmoothSplineContour(Run& run) {
  FillGaps(run.time, run.lf0_spline, run.n_f0_start, run.n_f0_stop);
  SmoothContour(run.time, run.lf0_spline, run.slope, run.n_f0_start, run.n_f0_stop,
                run.variant.smoothing_window_ms);
  ClearOutOfRange(run.lf0_spline);
  return GoOn();
}

// Step 7.
Step PreparePauses(Run& run) {
  run.filter_margin = FillEdges(run.lf0_spline, run.lf0, run.n_f0_start, run.n_f0_stop);
  run.pauses = FindPauses(run.lf0, kMinPauseFrames);
  InterpolatePauses(run.lf0_spline, run.pauses);
  return GoOn();
}

// Step 8.
Step FilterSplineContour(Run& run) {
  if (!FilterContour(kFilterFileName, run.lf0_spline, run.hfc, run.n_f0_start, run.n_f0_stop,
                     run.filter_half, run.filter_margin, run.io)) {
    return EndRun(-1);
  }
  return GoOn();
}

// Steps 10-17: the command stages.

// Step 10.
Step SplitComponents(Run& run) {
  SeparateComponents(run.lf0_spline, run.hfc, run.lfc, run.io);
  return GoOn();
}

// Step 11.
Step PlaceMinimumCommands(Run& run) {
  ScanMinima(run);
  run.onset_mean = ShiftByOnsetMean(run.accents, run.hfc, run.lfc, run.n_frames);
  return GoOn();
}

// Step 12.
Step PlaceHfcAccents(Run& run) {
  run.segments = BuildHfcSegments(run.d_hfc, run.n_f0_start, run.n_f0_stop);
  if (run.use_labels) {
    WriteSyllableTable(kSyllableTableName, run.name, run.labels, run.segments, run.io);
  }
  DerivativeCriterion(run, run.onset_mean);
  ConstrainToPauses(run.pauses, run.accents, run.io, run.variant);
  if (run.variant.earlier_messages) LogAccentLocks(run.accents, run.io);
  return GoOn();
}

// Step 13.
Step EstimateAmplitudes(Run& run) {
  if (run.refined)
    RefinedBaseFrequency(run);
  else
    DetermineBaseFrequency(run);
  LogPhraseAmplitudes(run);
  EstimateAccentAmplitudes(run.hfc, run.n_frames, run.accents);
  AdjustAccentEnds(run.pauses, run.accents, run.io);
  DropShortAccents(run.accents, run.io, run.variant);
  PlacePhrasesAtPauses(run.pauses, run.phrases, run.variant);
  RespacePhrases(run.phrases, run.n_f0_stop);
  return GoOn();
}

void RefineSeparately(Run& run) {
  SeparateAccentFit(run);
  SeparatePhraseFit(run);
}

// Step 14.
Step WriteInitialCommandsAndRefineSeparately(Run& run) {
  UpdateModel(run);
  WriteCommands(run, 1);
  if (run.exit == 1) return ToTable();
  if (run.accents.empty() || run.phrases.empty()) {
    std::fprintf(run.io.out, "number phrase commands %i number accent commands %i, exiting !\n",
                 static_cast<int>(run.phrases.size()), static_cast<int>(run.accents.size()));
    return EndRun(0);
  }
  RefineSeparately(run);
  WriteCommands(run, 2);
  float beta_sum = 0.0f, alpha_sum = 0.0f;
  for (const AccentCommand& a : run.accents) beta_sum += a.beta;
  for (const PhraseCommand& p : run.phrases) alpha_sum += p.alpha;
  std::fprintf(run.io.log, "Mean beta %f, mean alpha %f\n",
               beta_sum / static_cast<float>(run.accents.size()),
               alpha_sum / static_cast<float>(run.phrases.size()));
  UpdateModel(run);
  if (run.exit == 2) return ToTable();
  return GoOn();
}

// The earlier build starts steps 15 and 16 from the PAC file, also when the run arrives
// from the step before; the commands read there keep both ends free.
Step ReadStepCommands(Run& run, int step) {
  bool file_read = false;
  ReadPac(run.phrases, run.accents, run.ln_fb, run.name, run.io, &file_read,
          run.variant.zero_amplitude_is_negative);
  const bool entered_here = (run.entry == 2 && step == 15) || (run.entry == 3 && step == 16);
  if (!file_read && entered_here) {
    std::fprintf(run.io.err, "*** error : entry point %i needs the commands of %s.\n", run.entry,
                 PacPath(run.name).c_str());
    return EndRun(-1);
  }
  if (run.fixed_fb) run.ln_fb = std::log(run.Fb);
  return GoOn();
}

// Step 15.
Step RefineToSpline(Run& run) {
  if (run.variant.reread_commands_per_step) {
    const Step read = ReadStepCommands(run, 15);
    if (read.next != Next::kGoOn) return read;
  }
  DeleteShortAccents(run);
  SplineFit(run);
  WriteCommands(run, 3);
  UpdateModel(run);
  if (run.exit == 3) return ToTable();
  return GoOn();
}

// Step 16.
Step RefineToExtracted(Run& run) {
  if (run.variant.reread_commands_per_step) {
    const Step read = ReadStepCommands(run, 16);
    if (read.next != Next::kGoOn) return read;
  }
  PruneByIndex(run);
  ExtractedFit(run);
  if (run.refined) RefinedPostFit(run);
  PruneFinal(run);
  CommandSignals(run.accents, run.phrases, run.acc_signal, run.phr_signal);
  WriteCommands(run, 4);
  return GoOn();
}

// Step 17: the commands as the PAC file holds them.
Step ReadBackCommands(Run& run) {
  bool file_read = false;
  ReadPac(run.phrases, run.accents, run.ln_fb, run.name, run.io, &file_read,
          run.variant.zero_amplitude_is_negative);
  if (!file_read && run.entry == 4) {
    std::fprintf(run.io.err, "*** error : entry point 4 needs the commands of %s.\n",
                 PacPath(run.name).c_str());
    return EndRun(-1);
  }
  if (run.fixed_fb) run.ln_fb = std::log(run.Fb);
  return GoOn();
}

void ConstrainAccentsToPauses(Run& run) {
  ConstrainToPauses(run.pauses, run.accents, run.io, run.variant);
}

// Step 9 for entry points 2 and 3: the commands to start from.
Step ReadStartCommands(Run& run) {
  bool file_read = false;
  ReadPac(run.phrases, run.accents, run.ln_fb, run.name, run.io, &file_read,
          run.variant.zero_amplitude_is_negative);
  if (!file_read) {
    std::fprintf(run.io.err, "*** error : entry point %i needs the commands of %s.\n", run.entry,
                 PacPath(run.name).c_str());
    return EndRun(-1);
  }
  ConstrainAccentsToPauses(run);
  if (run.fixed_fb) run.ln_fb = std::log(run.Fb);
  return GoOn();
}

// Steps 9-17: the entry point picks the first command stage; exit points leave early.
Step RunCommandStages(Run& run) {
  int first = 10;
  if (run.entry == 2 || run.entry == 3) {
    if (!run.variant.reread_commands_per_step) {
      const Step read = ReadStartCommands(run);
      if (read.next != Next::kGoOn) return read;
    }
    first = run.entry == 2 ? 15 : 16;
  } else if (run.entry == 4) {
    first = 17;
  }
  struct Stage {
    int step;
    Step (*run)(Run&);
  };
  static constexpr Stage kStages[] = {
      {10, SplitComponents},
      {11, PlaceMinimumCommands},
      {12, PlaceHfcAccents},
      {13, EstimateAmplitudes},
      {14, WriteInitialCommandsAndRefineSeparately},
      {15, RefineToSpline},
      {16, RefineToExtracted},
      {17, ReadBackCommands},
  };
  for (const Stage& stage : kStages) {
    if (stage.step < first) continue;
    const Step result = stage.run(run);
    if (result.next != Next::kGoOn) return result;
  }
  return GoOn();
}

float At(const std::vector<float>& a, int k) {
  return static_cast<std::size_t>(k) < a.size() ? a[k] : 0.0f;
}

// Step 18: the table of all contours (when there is one) and the error of the final
// model, which it returns.
float WriteTableAndTotalError(Run& run, std::FILE* table) {
  for (int k = 0; table != nullptr && k < run.n_frames; ++k)
    std::fprintf(table, "%f %f %f %f %f %f %f %f %f %f\n", At(run.time, k), At(run.lf0, k),
                 At(run.lf0_spline, k), At(run.lfc, k), At(run.hfc, k), At(run.acc_comp, k),
                 At(run.phr_comp, k), At(run.acc_signal, k), At(run.phr_signal, k), run.ln_fb);
  for (int k = 0; k < run.n_frames; ++k)
    run.weight[k] = run.f0_rec[k].voicing != 0.0f ? 1.0f : 0.0f;
  float before = 0.0f, after = 0.0f;
  float ln_fb = run.ln_fb;
  SearchFb(before, after, run.lf0, run.phr_comp, run.acc_comp, ln_fb, run.fb_search, run.n_frames,
           run.n_f0_start, run.n_f0_stop, run.weight, run.io.out);
  const char* text = "*******total_delta %f = %f\n";
  std::fprintf(run.io.log, text, after, std::exp(after));
  std::fprintf(run.io.out, text, after, std::exp(after));
  return after;
}

// Steps 3-18.
Step RunContourStages(Run& run, std::FILE* table, float& total_error) {
  using Stage = Step (*)(Run&);
  for (Stage stage : {InitContour, FindStretch, PrepareLogContour, SmoothSplineContour,
                      PreparePauses, FilterSplineContour}) {
    const Step result = stage(run);
    if (result.next != Next::kGoOn) return result;
  }
  const Step commands = RunCommandStages(run);
  if (commands.next == Next::kEnd) return commands;
  total_error = WriteTableAndTotalError(run, table);
  return GoOn();
}

Step RunStages(Run& run, RunFiles& files) {
  const Step read = ReadInputs(run);
  if (read.next != Next::kGoOn) return read;
  float total_error = 0.0f;
  return RunContourStages(run, files.table->file(), total_error);
}

}  // namespace

ContourSteps RunContourSteps(Run& run, std::FILE* table) {
  ContourSteps steps;
  const Step result = RunContourStages(run, table, steps.total_error);
  steps.completed = result.next != Next::kEnd;
  steps.status = steps.completed ? 0 : result.status;
  return steps;
}

int RunConturon(int argc, char** argv, RunIo io, TrialEvaluation evaluation,
                ExtractionProgram program, const BuildVariant& variant) {
  Run run;
  run.io = io;
  run.evaluation = evaluation;
  run.variant = variant;
  run.io.log = nullptr;
  std::vector<char*> args;
  if (!TakeModeOptions(argc, argv, program, run, args)) {
    std::fflush(run.io.out);
    return -1;
  }
  RunFiles files;
  Step result = ReadCommandLine(static_cast<int>(args.size()) - 1, args.data(), run, files);
  if (result.next == Next::kGoOn) result = RunStages(run, files);
  // Step 19. The table is replaced by what was written, an empty one when the run ended
  // before the table step.
  int status = result.next == Next::kEnd ? result.status : 0;
  if (files.table && files.table->file() != nullptr && !files.table->Commit()) {
    std::fprintf(run.io.err, "*** error : cannot write %s.\n", files.table->path().c_str());
    status = -1;
  }
  std::fflush(run.io.out);
  return status;
}

}  // namespace extract
