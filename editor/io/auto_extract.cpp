/*
 * Checks the dialog's texts, starts the extraction program as a child process and decides from its
 * exit and the PAC file's time whether the run gave a new result. The AutoExtraction constructor
 * either stores a failure in m_result or leaves a started process in m_run. Poll turns the ended
 * process into m_result and drops m_run, so one of the two is set between calls. RunAutoExtraction
 * is the waiting form, a loop around Poll.
 */
#include "io/auto_extract.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/append_log.h"
#include "base/files.h"
#include "base/line_scanner.h"
#include "base/process.h"

namespace editor {

using base::ProcessRequest;
using base::ProcessResult;

namespace fs = std::filesystem;

namespace {

// Strips blanks and tabs only; a text of nothing else becomes empty, which both parsers reject.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string NumberText(double value) {
  // Fifteen digits with sign, point and exponent fit easily in 40 characters.
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::optional<long> ParseInt(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return {};
  // strtol reports overflow through errno but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(t.c_str(), &end, 10);
  // The whole text must be used up: "12a" stops at the "a" and is rejected, and so is a text
  // without digits.
  if (errno != 0 || *end != '\0') return {};
  return value;
}

std::optional<double> ParseDouble(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return {};
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  // isfinite turns away "inf" and "nan", which strtod accepts, and also numbers too large for a
  // double, which it returns as infinity.
  if (*end != '\0' || !std::isfinite(value)) return {};
  return value;
}

std::optional<FieldError> CheckInt(const std::string& text, int id, long low, long high,
                                   int& value) {
  const auto parsed = ParseInt(text);
  if (!parsed) return FieldError{id, "Please enter an integer."};
  if (*parsed < low || *parsed > high) {
    return FieldError{id, "Please enter an integer between " + std::to_string(low) + " and " +
                              std::to_string(high) + "."};
  }
  // The narrowing relies on limits that fit an int, as the callers' 0 to 3 and 1 to 4 do. value is
  // written only after the checks pass.
  value = static_cast<int>(*parsed);
  return {};
}

// Follows the pattern of CheckInt: value stays untouched on failure. With both limits absent, as
// for alpha, any finite number passes.
std::optional<FieldError> CheckDouble(const std::string& text, int id, std::optional<double> low,
                                      std::optional<double> high, double& value) {
  const auto parsed = ParseDouble(text);
  if (!parsed) return FieldError{id, "Please enter a number."};
  if ((low && *parsed < *low) || (high && *parsed > *high)) {
    return FieldError{id, "Please enter a number between " + NumberText(*low) + " and " +
                              NumberText(*high) + "."};
  }
  value = *parsed;
  return {};
}

std::string FixedText(double value) {
  // The largest double has 309 digits before the point under "%f"; with sign, point and six
  // decimals it still fits.
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

constexpr const char* kFilterName = "accent1Hz.fir";
constexpr const char* kLogName = "interpolation.txt";

// The filter beside the program, else in the data folder of its installation.
fs::path FilterFor(const fs::path& programDir) {
  // With an error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code ec;
  for (const fs::path& p :
       {programDir / kFilterName, programDir / ".." / "share" / "pitchwright" / kFilterName})
    if (fs::is_regular_file(p, ec)) return p;
  // The empty path tells the constructor that there is nothing to copy.
  return {};
}

// Only absolute values of the variables are used, so the log never lands relative to the current
// folder. An empty result means that there is no state folder.
fs::path DefaultStateDir() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return fs::path(state) / "pitchwright";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local" / "state" / "pitchwright";
  return {};
}

bool AppendTo(const fs::path& path, const std::string& text) {
  std::FILE* f = base::OpenAppendLog(path.string());
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered text may fail to reach the disk only at the close, so its result counts too. fclose
  // stands first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && written;
}

// Keeps the run's log beside the recording, else in the state folder.
void KeepLog(const fs::path& runLog, const fs::path& wavPath, const fs::path& stateDir) {
  // The run log lies in the temporary folder, so it has to be copied out before that folder goes.
  // A missing or empty log leaves no trace.
  const base::Result<std::string> text = base::ReadWholeFile(runLog.string());
  if (!text.ok() || text->empty()) return;
  if (AppendTo(LogPathFor(wavPath), *text)) return;
  const fs::path dir = stateDir.empty() ? DefaultStateDir() : stateDir;
  if (dir.empty()) return;
  std::error_code ec;
  // A failure here needs no check of its own: the append after it then fails as well, and a log
  // that cannot be kept does not change the run's result.
  fs::create_directories(dir, ec);
  AppendTo(dir / kLogName, *text);
}

// The last line that is not blank: of the error output, else of the output.
std::string LastLine(const fs::path& err, const fs::path& out) {
  for (const fs::path& p : {err, out}) {
    const base::Result<std::string> text = base::ReadWholeFile(p.string());
    // An unreadable error file is treated like a blank one, so the console output gets its turn.
    if (!text.ok()) continue;
    std::string last;
    base::LineScanner lines(*text);
    for (std::string_view line; lines.Next(line);)
      if (!base::Trim(line).empty()) last = std::string(base::Trim(line));
    if (!last.empty()) return last;
  }
  return {};
}

}  // namespace

fs::path LogPathFor(const fs::path& wavPath) {
  fs::path path = wavPath;
  // replace_extension adds the dot, so "s1.wav" becomes "s1.interpolation.txt".
  return path.replace_extension(kLogName);
}

AutoExtractTexts ToTexts(const AutoExtractSettings& settings) {
  AutoExtractTexts texts;
  texts.entry = std::to_string(settings.m_entry);
  texts.exit = std::to_string(settings.m_exit);
  texts.errorThreshold = NumberText(settings.m_errorThreshold);
  texts.fbText = settings.m_fbText;
  texts.alpha = NumberText(settings.m_alphaValue);
  texts.addNegative = settings.m_addNegative != 0;
  return texts;
}

std::optional<FieldError> ApplyTexts(const AutoExtractTexts& texts, AutoExtractSettings& settings) {
  // Each check writes its field as soon as it passes, so the work is done on a copy; a later
  // failure then discards the earlier fields as well.
  AutoExtractSettings next = settings;
  if (auto e = CheckInt(texts.entry, kIdcAutoEntry, 0, 3, next.m_entry)) return e;
  if (auto e = CheckInt(texts.exit, kIdcAutoExit, 1, 4, next.m_exit)) return e;
  if (auto e = CheckDouble(texts.errorThreshold, kIdcAutoErrorThreshold, 0.0, 1e10,
                           next.m_errorThreshold)) {
    return e;
  }
  // The Fb text is stored unchecked and reaches the program as one argument, exactly as typed.
  next.m_fbText = texts.fbText;
  if (auto e = CheckDouble(texts.alpha, kIdcAutoAlpha, {}, {}, next.m_alphaValue)) return e;
  next.m_addNegative = texts.addNegative ? 1 : 0;
  settings = next;
  return {};
}

std::string ExtractionProgramName(const AutoExtractSettings& settings) {
  return settings.m_addNegative != 0 ? "Contura" : "Conturon";
}

std::vector<std::string> ExtractionArguments(const AutoExtractSettings& settings,
                                             const fs::path& f0Path) {
  // The arguments are positional, so their order must match what the program reads. "%f" writes
  // the default threshold 1e-06 as 0.000001.
  return {f0Path.string(),
          std::to_string(settings.m_entry),
          std::to_string(settings.m_exit),
          FixedText(settings.m_errorThreshold),
          settings.m_fbText,
          FixedText(settings.m_alphaValue)};
}

fs::path F0PathFor(const fs::path& wavPath) {
  fs::path path = wavPath;
  return path.replace_extension("f0_ascii");
}

// Also accepts the F0 path, which shares the base name; the constructor and Poll pass that one, so
// both look at the same absolute path.
fs::path PacPathFor(const fs::path& wavPath) {
  fs::path path = wavPath;
  return path.replace_extension("PAC");
}

// What one run keeps between its start and its end; the working folder outlives the
// program that runs in it.
struct AutoExtraction::Run {
  fs::path wavPath;
  fs::path f0Path;
  std::string name;
  fs::path stateDir;
  bool existedBefore = false;
  // Meaningful only when existedBefore is true.
  fs::file_time_type before{};
  // Must stay declared before process: members are destroyed in reverse order, so the process
  // object goes first and the folder after it.
  std::unique_ptr<base::ScopedTempDir> work;
  ProcessRequest request;
  std::unique_ptr<base::StartedProcess> process;
};

// Each early return stores its message in m_result and leaves m_run null, so a failed start
// reaches the caller through the first Poll like any other result.
AutoExtraction::AutoExtraction(const fs::path& wavPath, const AutoExtractSettings& settings,
                               const AutoExtractOptions& options) {
  AutoExtractResult result;
  std::error_code ec;
  // The program runs in another working folder, where a relative path would point elsewhere.
  const fs::path f0Path = fs::absolute(F0PathFor(wavPath), ec);
  if (!fs::exists(f0Path, ec)) {
    result.message = "F0 file not found!";
    m_result = result;
    return;
  }
  const std::string name = ExtractionProgramName(settings);
  const fs::path program = options.programDir / name;
  if (!fs::exists(program, ec)) {
    result.message = "The extraction program \"" + name + "\" was not found in \"" +
                     options.programDir.string() + "\".";
    if (settings.m_addNegative != 0) {
      result.message += " To run Conturon instead, untick \"Add Negtive Command\".";
    }
    result.message += " No commands were loaded.";
    m_result = result;
    return;
  }

  auto run = std::make_unique<Run>();
  run->wavPath = wavPath;
  run->f0Path = f0Path;
  run->name = name;
  run->stateDir = options.stateDir;
  // Has to be read before the program starts, since Poll compares it with the time afterwards. An
  // error, normally a missing file, means there is no earlier time to compare with.
  run->before = fs::last_write_time(PacPathFor(f0Path), ec);
  run->existedBefore = !ec;

  // A private working folder: the program's own folder may be read-only or shared.
  run->work = std::make_unique<base::ScopedTempDir>("pitchwright-extract");
  if (!run->work->ok()) {
    result.message = "No temporary folder for " + name + ". No commands were loaded.";
    m_result = result;
    return;
  }
  const fs::path work = run->work->path();
  const fs::path filter = FilterFor(options.programDir);
  // Without a filter, or when the copy fails, the run still goes ahead; ec is not looked at here.
  if (!filter.empty()) fs::copy_file(filter, work / kFilterName, ec);

  run->request.program = program;
  run->request.arguments = ExtractionArguments(settings, f0Path);
  run->request.workingDir = work;
  run->request.timeout = options.timeout;
  run->request.settle = options.settle;
  // Both streams go to files in the working folder, where LastLine finds them if the run fails.
  run->request.outputPath = work / "console.txt";
  run->request.errorPath = work / "errors.txt";
  run->process = std::make_unique<base::StartedProcess>(run->request);
  // Handed over last, so a non-null m_run always holds a started process object.
  m_run = std::move(run);
}

// Defined here because deleting Run through unique_ptr needs its complete type, which the header
// only declares.
AutoExtraction::~AutoExtraction() = default;

// Only passes the request on; the result still comes through Poll. Does nothing once a result is
// stored.
void AutoExtraction::Stop() {
  if (m_run && m_run->process) m_run->process->Stop();
}

int AutoExtraction::pid() const { return m_run && m_run->process ? m_run->process->pid() : -1; }

std::optional<AutoExtractResult> AutoExtraction::Poll() {
  // Repeated calls give the same result. This also guards the next line, because m_run is null
  // whenever m_result is set.
  if (m_result) return m_result;
  const std::optional<ProcessResult> ended = m_run->process->Poll();
  if (!ended) return std::nullopt;
  const ProcessResult& run = *ended;
  // Refers into m_run, so the reset at the end must come after its last use.
  const Run& r = *m_run;
  AutoExtractResult result;
  result.pacPath = PacPathFor(r.f0Path);
  // Done before the outcome is judged, so failed and stopped runs keep their log too.
  KeepLog(r.work->path() / kLogName, r.wavPath, r.stateDir);
  if (!run.ok()) {
    // This status is an ordinary finding about the recording, so it gets its own message instead
    // of the program's last line.
    if (run.outcome == base::ProcessOutcome::Exited &&
        run.exitStatus == kExtractionNoCommandsStatus) {
      result.message = r.name + " found no phrase or no accent command in \"" + r.f0Path.string() +
                       "\". No commands were loaded.";
    } else if (run.outcome == base::ProcessOutcome::Stopped) {
      result.message = run.message + " No commands were loaded.";
    } else {
      const std::string last = LastLine(r.request.errorPath, r.request.outputPath);
      result.message =
          run.message + (last.empty() ? "" : " It said: " + last) + " No commands were loaded.";
    }
  } else {
    std::error_code ec;
    // A normal exit alone is not enough: the PAC file must exist and, if there was one before,
    // carry a different time.
    const auto after = fs::last_write_time(result.pacPath, ec);
    if (ec) {
      result.message = r.name + " wrote no PAC file \"" + result.pacPath.string() +
                       "\". No commands were loaded.";
    } else if (r.existedBefore && after == r.before) {
      result.message = r.name + " ended without writing the PAC file \"" + result.pacPath.string() +
                       "\" anew. No commands were loaded.";
    } else {
      result.ok = true;
    }
  }
  m_result = result;
  // The working folder goes now; the result is all that is left of the run.
  m_run.reset();
  return m_result;
}

AutoExtractResult RunAutoExtraction(const fs::path& wavPath, const AutoExtractSettings& settings,
                                    const AutoExtractOptions& options) {
  AutoExtraction run(wavPath, settings, options);
  // The pauses run 1, 2, 4, 8, 16 and then 20 ms, so a short run returns quickly and a long one
  // costs little polling.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (std::optional<AutoExtractResult> result = run.Poll()) return *result;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace editor
