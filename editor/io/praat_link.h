// The link to one running Praat over its Unix message interface. A script goes into
// the message file of Praat's folder, preceded by a line "#<our pid>"; SIGUSR1 to the
// pid of Praat's pid file makes Praat run it, and Praat answers with SIGUSR2 when the
// script has completed. A line that fails in Praat gets no answer (Praat shows its own
// error window), so every wait for an answer has a bound.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/status.h"
#include "io/praat_script.h"

namespace editor {

// The questions of EnsurePraat when no Praat program is found; the view answers them
// with a message box and a file dialog, tests answer them directly.
class PraatChooser {
 public:
  virtual ~PraatChooser() = default;
  // Asks question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // Lets the user pick the Praat program; empty when cancelled.
  virtual std::filesystem::path ChooseProgram() = 0;
};

// Status texts of the link. Empty means success.
namespace praat_status {
inline constexpr const char* kNotRunning = "*Program praat not running (or an old version).";
inline constexpr const char* kReturnsError = "*Program praat returns error.";
inline constexpr const char* kEnded = "*Program praat ended while running the script.";
inline constexpr const char* kAskToRun = "Praat isn't running.Do you run Praat?";
inline constexpr const char* kStopped = "*Waiting for Praat was stopped.";
inline constexpr const char* kNoDisplay =
    "*Program praat not started: no display (DISPLAY is not set) for its window.";
}  // namespace praat_status

struct PraatLinkOptions {
  // Home folder that holds Praat's folder; empty: $HOME.
  std::filesystem::path home;
  // Longest wait for Praat's answer to one script line. A failing line is only known
  // by this bound, so it must cover the slowest line on a long recording (To Pitch
  // and PSOLA take well under a second per minute of sound).
  std::chrono::milliseconds answerTimeout{std::chrono::seconds(15)};
  // Longest wait for a Praat started by EnsurePraat to write its pid file.
  std::chrono::milliseconds startTimeout{std::chrono::seconds(10)};
  // Folder searched first for the Praat program; empty: the running program's folder.
  std::filesystem::path programDir;
};

class PraatLink {
 public:
  explicit PraatLink(PraatLinkOptions options = {});
  // Ends the Praat that this link started itself (EndStartedPraat).
  ~PraatLink();
  PraatLink(const PraatLink&) = delete;
  PraatLink& operator=(const PraatLink&) = delete;

  // Ends the Praat that this link started, if it still runs: SIGTERM, then SIGKILL after
  // two seconds. A Praat that ran before the editor is left alone.
  void EndStartedPraat();

  // True when Praat's pid file names a live praat process that takes messages.
  bool IsPraatRunning();

  // Makes sure Praat runs: starts praat from the editor's folder, else from the PATH,
  // else asks chooser whether to run it and which program to run. The program is
  // started detached; waits at most startTimeout for its pid file. Without a display
  // (neither DISPLAY nor WAYLAND_DISPLAY set) nothing is started or asked. True when
  // Praat is running afterwards.
  bool EnsurePraat(PraatChooser& chooser);

  // Writes "#<our pid>", a line end and line to the message file (through a temporary
  // file and a rename, so Praat never reads half a script). Returns the status text.
  std::string WriteMessageFile(const std::string& line);

  // Sends SIGUSR1 to Praat and waits for its SIGUSR2 at most answerTimeout, watching
  // that Praat stays alive. Returns the status text.
  std::string SendPraat();

  // Sends one line (WriteMessageFile, then SendPraat unless that failed; nothing when
  // Praat is not running) and keeps the outcome as status(). True on success.
  bool SendLine(const std::string& line);

  // Sends "select all" and "Remove", and clears the objects flag.
  void ClearPraatObjects();

  // Has Praat compute the Pitch of the recording in range and write it beside it with
  // the extension "Pitch". True when every line was answered.
  bool RequestPitch(const std::filesystem::path& wavPath, PitchRange range = kPraatPitchRange);

  // Has Praat resynthesise the recording with the PitchTier into files.outputPath.
  // True when every line was answered.
  bool RequestResynthesis(const ResynthesisFiles& files);

  // The link's private folder (under the temporary folder, made on first use, removed
  // with the link) for the paths that the scripts read and the object ids that Praat
  // writes; its own path is plain ASCII (IsPlainPraatFolder). Empty when it cannot be made.
  std::filesystem::path DataDir();

  // Outcome of the last line: empty on success, else a status text.
  const std::string& status() const { return m_status; }
  // The same with its kind: kUnavailable (Praat not running, no display), kIo (the
  // message file or the start failed), kTimedOut (no answer: the line failed or Praat
  // is stuck), kCrashed (Praat ended), kRefused (a script line that may not be sent),
  // kCancelled (the wait was stopped by Cancel).
  const base::Status& result() const { return m_result; }
  // The last line sent (or refused), for messages.
  const std::string& lastLine() const { return m_lastLine; }
  // A message for the user about the last failure: the status and what it means.
  std::string FailureMessage() const;

  // Stops the waits of a request running on another thread (for Praat's answer, for a
  // Praat coming up): the line waited for fails with kCancelled, and so do the next ones
  // until ClearCancel. The only member that may be called while a request runs.
  void Cancel() { m_cancel = true; }
  void ClearCancel() { m_cancel = false; }
  bool Cancelled() const { return m_cancel; }

  // The lines sent (or tried) for the last request, the removal of old objects included.
  const std::vector<std::string>& lastScript() const { return m_lastScript; }

  bool objectsLeft() const { return m_objectsLeft; }
  std::filesystem::path MessagePath() const;
  std::filesystem::path PidPath() const;
  const PraatLinkOptions& options() const { return m_options; }
  void SetAnswerTimeout(std::chrono::milliseconds timeout) { m_options.answerTimeout = timeout; }

 private:
  // Sends the lines of a script in order, after removing the objects of the last one and
  // writing its values, and stops at the first line that fails: later lines work on its
  // result.
  bool RunScript(const PraatScript& script);
  // Replaces what the data folder holds by the script's values.
  base::Status WriteValues(const PraatScript& script);
  base::Status WriteMessage(const std::string& line);
  base::Status Send();
  void SetResult(base::Status result) {
    m_result = std::move(result);
    m_status = m_result.message();
  }
  pid_t RunningPraatPid();

  PraatLinkOptions m_options;
  std::filesystem::path m_praatDir;
  base::Status m_result;
  std::string m_status;  // m_result.message()
  std::string m_lastLine;
  std::vector<std::string> m_lastScript;
  bool m_objectsLeft = false;
  pid_t m_objectsPid = -1;  // the Praat that holds them
  pid_t m_startedPid = -1;  // a Praat this link started, reaped when it ends
  std::unique_ptr<base::ScopedTempDir> m_dataDir;
  std::chrono::steady_clock::time_point m_lastAnswer{};
  std::atomic<bool> m_cancel{false};
};

// Process id in a Praat pid file (its first number), or -1.
pid_t ReadPraatPid(const std::filesystem::path& pidPath);

// True when pid is a live (not zombie) process whose name begins with "praat" and that
// catches SIGUSR1, that is, Praat with its message interface ready.
bool IsLivePraatProcess(pid_t pid);

}  // namespace editor
