// Automatic extraction from the editor: the settings of its dialog with their defaults
// and checks, the command line of the extraction program, and the run that leaves the
// recording's PAC file for the editor to load.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace editor {

// Control IDs of the settings dialog (template 133).
inline constexpr int kIdcAutoEntry = 1058;
inline constexpr int kIdcAutoExit = 1059;
inline constexpr int kIdcAutoErrorThreshold = 1060;
inline constexpr int kIdcAutoFb = 1061;
inline constexpr int kIdcAutoAlpha = 1062;
inline constexpr int kIdcAutoAddNegative = 1063;

// The run's settings; they persist from run to run while the editor runs.
struct AutoExtractSettings {
  int m_entry = 0;                  // entry stage, 0 to 3
  int m_exit = 4;                   // exit stage, 1 to 4
  double m_errorThreshold = 1e-06;  // 0 to 1e10
  std::string m_fbText = "auto";    // "auto" or a fixed Fb in Hz, passed as typed
  double m_alphaValue = 2.0;        // phrase time constant, 1/s
  int m_addNegative = 1;            // 1: run Contura, 0: run Conturon
};

// The texts of the dialog's edit boxes and the check box state.
struct AutoExtractTexts {
  std::string entry, exit, errorThreshold, fbText, alpha;
  bool addNegative = true;
};

// The texts that show settings: integers in decimal, doubles with up to 15
// significant digits (1e-06, 2).
AutoExtractTexts ToTexts(const AutoExtractSettings& settings);

// A field that failed its check: the control to give the focus to and the message.
struct FieldError {
  int controlId = 0;
  std::string message;
};

// Checks the texts in the order of the dialog's fields and stores them into settings
// when all pass; on the first failure settings stay unchanged.
std::optional<FieldError> ApplyTexts(const AutoExtractTexts& texts, AutoExtractSettings& settings);

// "Contura" when m_addNegative is set, else "Conturon".
std::string ExtractionProgramName(const AutoExtractSettings& settings);

// The six arguments: F0 path, entry, exit, threshold and alpha with "%f", Fb as typed.
std::vector<std::string> ExtractionArguments(const AutoExtractSettings& settings,
                                             const std::filesystem::path& f0Path);

// Companions of a recording: its path with the extension replaced.
std::filesystem::path F0PathFor(const std::filesystem::path& wavPath);
std::filesystem::path PacPathFor(const std::filesystem::path& wavPath);
// x.interpolation.txt: where Auto Pac keeps the extraction's log.
std::filesystem::path LogPathFor(const std::filesystem::path& wavPath);

struct AutoExtractOptions {
  std::filesystem::path programDir;  // holds the programs
  // Where the run's log goes when the recording's folder takes none: the user's state
  // folder ($XDG_STATE_HOME/pitchwright, else ~/.local/state/pitchwright) when empty.
  std::filesystem::path stateDir;
  std::chrono::milliseconds timeout{std::chrono::minutes(2)};
  std::chrono::milliseconds settle{1000};  // extra wait after the program ended
};

struct AutoExtractResult {
  bool ok = false;
  std::string message;            // for the user when not ok
  std::filesystem::path pacPath;  // the PAC file to load when ok
};

// Conturon's and Contura's status when they find no phrase or no accent command.
inline constexpr int kExtractionNoCommandsStatus = 2;

// Runs the extraction program on the recording's f0_ascii file in a private temporary
// folder (with the filter file found beside the program or in its installation's data
// folder) and checks that it ended normally and wrote the recording's PAC file anew. A
// PAC file left from an earlier run is never passed on as this run's result; a failure's
// message ends with the program's last error line. The run's log is appended to
// x.interpolation.txt beside the recording, or, when that cannot be written, to
// interpolation.txt in the state folder.
AutoExtractResult RunAutoExtraction(const std::filesystem::path& wavPath,
                                    const AutoExtractSettings& settings,
                                    const AutoExtractOptions& options);

// The run of RunAutoExtraction followed without waiting, for a window that stays
// responsive: the constructor checks and starts it, Poll gives the result once the
// program has ended (nothing before), Stop ends the program and every program it started.
// A run still going when the object goes is stopped.
class AutoExtraction {
 public:
  AutoExtraction(const std::filesystem::path& wavPath, const AutoExtractSettings& settings,
                 const AutoExtractOptions& options);
  ~AutoExtraction();
  AutoExtraction(const AutoExtraction&) = delete;
  AutoExtraction& operator=(const AutoExtraction&) = delete;

  std::optional<AutoExtractResult> Poll();
  // After Stop, Poll gives a result that is not ok and says that the run was stopped.
  void Stop();
  // The extraction program's process id while it runs, else -1.
  int pid() const;

 private:
  struct Run;
  std::unique_ptr<Run> m_run;
  std::optional<AutoExtractResult> m_result;
};

}  // namespace editor
