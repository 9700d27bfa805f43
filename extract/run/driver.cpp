#include "extract/run/driver.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/append_log.h"
#include "base/files.h"
#include "base/line_scanner.h"
#include "base/number_format.h"
#include "base/paths.h"
#include "extract/contour_input.h"
#include "extract/model/model.h"
#include "extract/pac_file.h"
#include "extract/replace_file.h"
#include "extract/run/result_files.h"
#include "extract/stages/accent_init.h"
#include "extract/stages/amplitude_polish.h"
#include "extract/stages/octave_jumps.h"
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
constexpr Step Failed() { return EndRun(kStatusFailed); }

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Files the driver holds for the whole run, and where the final line goes (standard
// output also with --quiet).
struct RunFiles {
  FilePtr log;
  std::unique_ptr<ReplacingFile> table;
  std::FILE* final_out = nullptr;
};

// Integer argument (blanks around it allowed), beyond the range of int taken as its end.
bool ReadInt(const char* text, int& value) {
  long long v = 0;
  if (!base::ParseInt(base::Trim(text), v)) return false;
  if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
  value = static_cast<int>(v);
  return true;
}

// A finite number within float range (blanks around it allowed), above 0 when positive.
bool ReadFloat(const char* text, float& value, bool positive) {
  return base::ParseFloat(base::Trim(text), value) && (!positive || value > 0.0f);
}

Step ArgumentError(const Run& run, const char* what, const char* text) {
  std::fprintf(run.io.err, "*** error : %s, not %s.\n", what,
               base::QuoteForMessage(text, 40).c_str());
  std::fputs(kUsage, run.io.out);
  return Failed();
}

void LogOpening(const Run& run, const std::string& path) {
  std::fprintf(run.io.log, "Opening %s\n", path.c_str());
}

void UpdateModel(Run& run) {
  CommandSignals(run.accents, run.phrases, run.acc_signal, run.phr_signal);
  PhraseComponent(run.phrases, run.phr_comp);
  AccentComponent(run.accents, run.acc_comp);
}

// Replaces the PAC file; a run whose commands cannot be written ends with a failure, one
// that has none left (nothing written) with kStatusNoCommands.
Step WriteCommands(Run& run, int stage) {
  if (run.phrases.empty() && run.accents.empty()) {
    std::fprintf(run.io.err, "*** error : no command is left after stage %i.\n", stage);
    return EndRun(kStatusNoCommands);
  }
  if (WritePac(run.phrases, run.accents, run.ln_fb, run.name, run.n_frames, stage, run.io) == 0) {
    std::fprintf(run.io.err, "*** error : cannot write %s.\n", PacPath(run.name).c_str());
    return Failed();
  }
  return GoOn();
}

// The message when an output of the run (the table, the PAC file, the syllable table) is
// one of the files it reads (the contour, the label file), by its name or under another
// (a hard or symbolic link): writing it would lose the input. Empty when none is.
std::string OutputThatIsAnInput(const Run& run, const std::string& table_path) {
  std::vector<std::string> inputs = {run.name + ".f0_ascii"};
  if (run.use_labels) inputs.push_back(run.name + "." + run.label_ext);
  std::vector<std::string> outputs = {table_path, PacPath(run.name)};
  if (run.use_labels) outputs.emplace_back(kSyllableTableName);
  for (const std::string& output : outputs) {
    for (const std::string& input : inputs) {
      if (output == input || base::SameFile(output, input)) {
        return "*** error : " + output + " would replace the input " + input + ".\n";
      }
    }
  }
  return {};
}

// Steps 1-9: command line, files, contour and its preparation.

// Step 1. Returns kGoOn with the log and the table open.
Step ReadCommandLine(int argc, char** argv, Run& run, RunFiles& files) {
  if (argc < 7) {
    std::fputs(kUsage, run.io.out);
    return Failed();
  }
  if (!ReadInt(argv[2], run.entry)) return ArgumentError(run, "entry must be an integer", argv[2]);
  if (!ReadInt(argv[3], run.exit)) return ArgumentError(run, "exit must be an integer", argv[3]);
  if (!ReadFloat(argv[4], run.error, false))
    return ArgumentError(run, "error must be a number", argv[4]);
  if (std::strstr(argv[5], "auto") != nullptr) {
    run.fixed_fb = 0;
  } else {
    run.fixed_fb = 1;
    if (!ReadFloat(argv[5], run.Fb, true))
      return ArgumentError(run, "Fb must be auto or a number of Hz above 0", argv[5]);
  }
  float alpha = 0.0f;
  if (!ReadFloat(argv[6], alpha, true))
    return ArgumentError(run, "alpha must be a number of 1/s above 0", argv[6]);
  run.alpha_f = alpha / 100.0f;
  run.tp_frames = 1.0f / run.alpha_f;
  if (argc == 8) {
    run.use_labels = 1;
    run.label_ext = argv[7];
  }
  run.fb_search = InitialFbSearch();

  files.log.reset(base::OpenAppendLog(kLogName));
  if (!files.log) {
    if (errno == ELOOP) {
      std::fprintf(run.io.err, "*** error : %s is a symbolic link; no log is appended to it.\n",
                   kLogName);
    } else {
      std::fprintf(run.io.err, "*** error : cannot open %s for appending.\n", kLogName);
    }
    return Failed();
  }
  run.io.log = files.log.get();

  const std::string filename = argv[1];
  // The extension is looked for in the file's own name, so that a dot in a folder name
  // cannot cut the path.
  if (!base::ExtensionDot(filename, base::DotRule::kAnyDot)) {
    std::fprintf(run.io.out, "Error ! Check file name %s\n", filename.c_str());
    return Failed();
  }
  run.name = base::WithoutExtension(filename, base::DotRule::kAnyDot);
  // The base name is line 1 of the PAC file; a line break would move every count of the
  // header to the wrong line.
  if (run.name.find_first_of("\r\n") != std::string::npos) {
    std::fprintf(run.io.out,
                 "Error ! Check file name %s\n*** error : the base name holds a line break, "
                 "which would split the first line of the PAC file.\n",
                 filename.c_str());
    return EndRun(-1);
  }

  const std::string table_path = run.name + "." + std::to_string(run.exit) + ".txt";
  if (const std::string clash = OutputThatIsAnInput(run, table_path); !clash.empty()) {
    std::fprintf(run.io.err, "%s", clash.c_str());
    return EndRun(-1);
  }
  LogOpening(run, table_path);
  files.table = std::make_unique<ReplacingFile>(table_path);
  if (files.table->file() == nullptr) {
    std::fprintf(run.io.err, "*** error : cannot create %s.\n", table_path.c_str());
    return Failed();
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
    case F0ReadStatus::kTooLong:
      return Failed();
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
  // The refined mode takes short runs tracked an octave off as unvoiced.
  if (run.refined) ClearOctaveRuns(run.f0_rec, run.lf0, run.io.log);
  return GoOn();
}

// Step 4.
Step FindStretch(Run& run) {
  if (!FindAnalysedStretch(run.lf0, run.n_f0_start, run.n_f0_stop)) {
    const char* text = "*** error : %s.f0_ascii has no stretch of three voiced frames.\n";
    std::fprintf(run.io.err, text, run.name.c_str());
    std::fprintf(run.io.log, text, run.name.c_str());
    return Failed();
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
    return Failed();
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
    if (WriteSyllableTable(kSyllableTableName, run.name, run.labels, run.segments, run.io) == 0)
      return Failed();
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
  // A run that cannot go on leaves the PAC file as it was.
  if (run.exit != 1 && (run.accents.empty() || run.phrases.empty())) {
    std::fprintf(run.io.out, "number phrase commands %i number accent commands %i, exiting !\n",
                 static_cast<int>(run.phrases.size()), static_cast<int>(run.accents.size()));
    return EndRun(kStatusNoCommands);
  }
  if (const Step written = WriteCommands(run, 1); written.next != Next::kGoOn) return written;
  if (run.exit == 1) return ToTable();
  RefineSeparately(run);
  if (const Step written = WriteCommands(run, 2); written.next != Next::kGoOn) return written;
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
    return Failed();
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
  if (const Step written = WriteCommands(run, 3); written.next != Next::kGoOn) return written;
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
  if (run.refined) {
    RefinedPostFit(run);
    PolishThroughTracker(run);
    PruneFinalAndPolish(run);
  } else {
    PruneFinal(run);
  }
  CommandSignals(run.accents, run.phrases, run.acc_signal, run.phr_signal);
  return WriteCommands(run, 4);
}

// Step 17: the commands as the PAC file holds them.
Step ReadBackCommands(Run& run) {
  bool file_read = false;
  ReadPac(run.phrases, run.accents, run.ln_fb, run.name, run.io, &file_read,
          run.variant.zero_amplitude_is_negative);
  if (!file_read && run.entry == 4) {
    std::fprintf(run.io.err, "*** error : entry point 4 needs the commands of %s.\n",
                 PacPath(run.name).c_str());
    return Failed();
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
    return Failed();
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

// The error of the final model (the mean absolute log-F0 error over the voiced frames),
// after writing the table of all contours to table when there is one.
float FinalError(Run& run, std::FILE* table) {
  if (table != nullptr) {
    // Each row as printf "%f %f ... %f\n" writes it, in blocks of rows.
    constexpr int kRowsPerBlock = 512;
    std::string text;
    for (int k = 0; k < run.n_frames; ++k) {
      for (const float v : {At(run.time, k), At(run.lf0, k), At(run.lf0_spline, k), At(run.lfc, k),
                            At(run.hfc, k), At(run.acc_comp, k), At(run.phr_comp, k),
                            At(run.acc_signal, k), At(run.phr_signal, k), run.ln_fb}) {
        base::AppendFixed(text, v, 6);
        text += ' ';
      }
      text.back() = '\n';
      if ((k + 1) % kRowsPerBlock == 0 || k + 1 == run.n_frames) {
        std::fwrite(text.data(), 1, text.size(), table);
        text.clear();
      }
    }
  }
  for (int k = 0; k < run.n_frames; ++k)
    run.weight[k] = run.f0_rec[k].voicing != 0.0f ? 1.0f : 0.0f;
  float before = 0.0f, after = 0.0f;
  float ln_fb = run.ln_fb;
  SearchFb(before, after, run.lf0, run.phr_comp, run.acc_comp, ln_fb, run.fb_search, run.n_frames,
           run.n_f0_start, run.n_f0_stop, run.weight, run.io.out);
  return after;
}

constexpr const char* kFinalLine = "*******total_delta %f = %f\n";

// Step 18: the table of all contours and the error of the final model. The final line
// comes only once the table, the result files asked for and the log are written.
Step WriteTableAndTotalError(Run& run, RunFiles& files) {
  const float after = FinalError(run, files.table->file());
  if (!files.table->Commit()) {
    std::fprintf(run.io.err, "*** error : cannot write %s.\n", files.table->path().c_str());
    files.table.reset();
    return Failed();
  }
  files.table.reset();
  if (run.results.Any()) {
    const base::Status written = WriteRunResults(run, run.results);
    if (!written.ok()) {
      std::fprintf(run.io.err, "*** error : %s.\n", written.message().c_str());
      return Failed();
    }
  }
  std::fprintf(run.io.log, kFinalLine, after, std::exp(after));
  if (std::fflush(run.io.log) != 0 || std::ferror(run.io.log)) return GoOn();  // told at the end
  std::fprintf(files.final_out, kFinalLine, after, std::exp(after));
  return GoOn();
}

// Steps 3-17: the stages from the contour to the final commands.
Step RunContourStages(Run& run) {
  using Stage = Step (*)(Run&);
  for (Stage stage : {InitContour, FindStretch, PrepareLogContour, SmoothSplineContour,
                      PreparePauses, FilterSplineContour}) {
    const Step result = stage(run);
    if (result.next != Next::kGoOn) return result;
  }
  return RunCommandStages(run);
}

Step RunStages(Run& run, RunFiles& files) {
  const Step read = ReadInputs(run);
  if (read.next != Next::kGoOn) return read;
  const Step commands = RunContourStages(run);
  if (commands.next == Next::kEnd) return commands;
  return WriteTableAndTotalError(run, files);
}

}  // namespace

ContourSteps RunContourSteps(Run& run, std::FILE* table) {
  ContourSteps steps;
  const Step result = RunContourStages(run);
  steps.completed = result.next != Next::kEnd;
  if (!steps.completed) {
    steps.status = result.status;
    return steps;
  }
  steps.total_error = FinalError(run, table);
  std::fprintf(run.io.log, kFinalLine, steps.total_error, std::exp(steps.total_error));
  std::fprintf(run.io.out, kFinalLine, steps.total_error, std::exp(steps.total_error));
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
  RunOptions options;
  switch (TakeOptions(argc, argv, program, run, options, args)) {
    case OptionsOutcome::kRun:
      break;
    case OptionsOutcome::kDone:
      return std::fflush(run.io.out) == 0 ? kStatusWritten : kStatusFailed;
    case OptionsOutcome::kUsageError:
      std::fflush(run.io.out);
      return kStatusFailed;
  }
  base::SetSyncToDisk(options.sync);
  RunFiles files;
  files.final_out = run.io.out;
  FilePtr quiet_out;
  if (options.quiet) {
    quiet_out.reset(std::fopen("/dev/null", "we"));
    if (quiet_out) run.io.out = quiet_out.get();
  }
  Step result = ReadCommandLine(static_cast<int>(args.size()) - 1, args.data(), run, files);
  if (result.next == Next::kGoOn) result = RunStages(run, files);
  // Step 19. A run that ended before the table step leaves an empty table.
  int status = result.next == Next::kEnd ? result.status : kStatusWritten;
  if (files.table && files.table->file() != nullptr && !files.table->Commit()) {
    std::fprintf(run.io.err, "*** error : cannot write %s.\n", files.table->path().c_str());
    status = kStatusFailed;
  }
  if (files.log) {
    const bool log_written = std::fflush(files.log.get()) == 0 && !std::ferror(files.log.get());
    if (std::fclose(files.log.release()) != 0 || !log_written) {
      std::fprintf(run.io.err, "*** error : cannot write %s.\n", kLogName);
      status = kStatusFailed;
    }
  }
  std::fflush(files.final_out);
  std::fflush(run.io.out);
  return status;
}

}  // namespace extract
