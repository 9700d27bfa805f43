#include "io/praat_link.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "io/praat_files.h"

namespace editor {

using base::DetachedStart;
using base::FindOnPath;
using base::IsExecutableFile;
using base::ReapIfEnded;
using base::RunningProgramDir;
using base::StartDetached;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using base::ErrorKind;

base::Status NotRunning() {
  return base::Error(ErrorKind::kUnavailable, praat_status::kNotRunning);
}
base::Status NoAnswer() { return base::Error(ErrorKind::kTimedOut, praat_status::kReturnsError); }
base::Status Stopped() { return base::Error(ErrorKind::kCancelled, praat_status::kStopped); }

// Praat's answers arrive as SIGUSR2 on any thread of the process. The handler writes
// the sender's pid into a pipe, which the waiting thread polls with a bound.
int g_answerPipe[2] = {-1, -1};

void OnPraatAnswer(int, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const pid_t sender = info != nullptr ? info->si_pid : 0;
  [[maybe_unused]] const ssize_t n = write(g_answerPipe[1], &sender, sizeof sender);
  errno = savedErrno;
}

bool InstallAnswerHandler() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    if (pipe2(g_answerPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    struct sigaction action {};
    action.sa_sigaction = OnPraatAnswer;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    installed = sigaction(SIGUSR2, &action, nullptr) == 0;
  });
  // A thread that blocks SIGUSR2 would leave answers pending; this one takes them.
  sigset_t answer;
  sigemptyset(&answer);
  sigaddset(&answer, SIGUSR2);
  pthread_sigmask(SIG_UNBLOCK, &answer, nullptr);
  return installed;
}

// Reads the senders of the answers that arrived so far; true when one came from pid.
bool TakeAnswers(pid_t pid) {
  bool answered = false;
  pid_t sender = 0;
  while (read(g_answerPipe[0], &sender, sizeof sender) == static_cast<ssize_t>(sizeof sender)) {
    // si_pid is 0 only where the kernel does not report it; accept that as Praat.
    if (sender == pid || sender == 0) answered = true;
  }
  return answered;
}

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return {};
}

// The scheduling state of a process ('S' sleeping, 'R' running, 'T' stopped...), 0
// when it is gone.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!in || !std::getline(in, stat)) return 0;
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

std::string SecondsText(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

}  // namespace

pid_t ReadPraatPid(const fs::path& pidPath) {
  std::ifstream in(pidPath, std::ios::binary);
  if (!in) return -1;
  char text[32] = {};
  in.read(text, sizeof text - 1);
  long long pid = 0;
  int i = 0;
  while (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') ++i;
  if (text[i] < '0' || text[i] > '9') return -1;
  for (; text[i] >= '0' && text[i] <= '9'; ++i) {
    pid = pid * 10 + (text[i] - '0');
    if (pid > INT_MAX) return -1;
  }
  return pid > 0 ? static_cast<pid_t>(pid) : -1;
}

namespace {

// Whether pid is a live (not zombie) praat process, and whether it catches SIGUSR1.
struct PraatProcess {
  bool alive = false;
  bool catchesMessages = false;
};

PraatProcess ReadPraatProcess(pid_t pid) {
  PraatProcess process;
  if (pid <= 0) return process;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line, name;
  char state = 0;
  unsigned long long caught = 0;
  while (std::getline(in, line)) {
    if (line.rfind("Name:", 0) == 0) {
      name = line.substr(line.find_first_not_of(" \t", 5));
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    } else if (line.rfind("State:", 0) == 0 && line.size() > 7) {
      state = line[line.find_first_not_of(" \t", 6)];
    } else if (line.rfind("SigCgt:", 0) == 0) {
      caught = std::strtoull(line.c_str() + 7, nullptr, 16);
    }
  }
  process.alive =
      name.rfind(praat_files::kProgram, 0) == 0 && state != 'Z' && state != 'X' && state != 0;
  process.catchesMessages = (caught >> (SIGUSR1 - 1)) & 1ULL;
  return process;
}

}  // namespace

bool IsLivePraatProcess(pid_t pid) {
  // Praat writes its pid file before it catches SIGUSR1; until then the signal would
  // end it, so it does not count as running.
  const PraatProcess process = ReadPraatProcess(pid);
  return process.alive && process.catchesMessages;
}

PraatLink::~PraatLink() { EndStartedPraat(); }

void PraatLink::EndStartedPraat() {
  if (m_startedPid <= 0 || ReapIfEnded(m_startedPid)) {
    m_startedPid = -1;
    return;
  }
  // Our own child, not yet reaped: its pid cannot have gone to another process.
  kill(m_startedPid, SIGTERM);
  for (int i = 0; i < 200 && !ReapIfEnded(m_startedPid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!ReapIfEnded(m_startedPid)) {
    kill(m_startedPid, SIGKILL);
    waitpid(m_startedPid, nullptr, 0);
  }
  m_startedPid = -1;
}

PraatLink::PraatLink(PraatLinkOptions options) : m_options(std::move(options)) {
  if (m_options.home.empty()) m_options.home = HomeFolder();
  m_praatDir = m_options.home / praat_files::kPrefsDir;
}

fs::path PraatLink::MessagePath() const { return m_praatDir / praat_files::kMessageFile; }
fs::path PraatLink::PidPath() const { return m_praatDir / praat_files::kPidFile; }

pid_t PraatLink::RunningPraatPid() {
  if (m_startedPid > 0 && ReapIfEnded(m_startedPid)) m_startedPid = -1;
  const pid_t pid = ReadPraatPid(PidPath());
  return IsLivePraatProcess(pid) ? pid : -1;
}

bool PraatLink::IsPraatRunning() { return RunningPraatPid() > 0; }

bool PraatLink::EnsurePraat(PraatChooser& chooser) {
  if (IsPraatRunning()) return true;
  // Without a display Praat ends at once: neither start it nor ask about it.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
    SetResult(base::Error(ErrorKind::kUnavailable, praat_status::kNoDisplay));
    return false;
  }
  const fs::path dir = m_options.programDir.empty() ? RunningProgramDir() : m_options.programDir;
  fs::path program = dir / praat_files::kProgram;
  if (!IsExecutableFile(program)) {
    if (auto onPath = FindOnPath(praat_files::kProgram)) {
      program = *onPath;
    } else {
      program.clear();
      if (chooser.AskYesNo(praat_status::kAskToRun)) program = chooser.ChooseProgram();
    }
  }
  if (program.empty()) return false;

  // A Praat that is still coming up gets the time to do so; a pid file left by a Praat
  // that has ended makes a new Praat refuse to start ("An instance of Praat that is not
  // me is already running"), so it goes.
  const pid_t listed = ReadPraatPid(PidPath());
  if (ReadPraatProcess(listed).alive) {
    const auto deadline = Clock::now() + m_options.startTimeout;
    while (Clock::now() < deadline && ReadPraatProcess(listed).alive && !m_cancel) {
      if (IsPraatRunning()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return IsPraatRunning();
  }
  std::error_code ec;
  if (listed > 0) fs::remove(PidPath(), ec);

  // Praat finds its folder through HOME; it must be the one this link looks into.
  const DetachedStart start = StartDetached(program, {}, {"HOME=" + m_options.home.string()});
  if (start.pid < 0) {
    SetResult(base::Error(ErrorKind::kIo, start.error));
    return false;
  }
  m_startedPid = start.pid;
  const auto deadline = Clock::now() + m_options.startTimeout;
  while (Clock::now() < deadline && !m_cancel) {
    if (IsPraatRunning()) return true;
    if (m_startedPid < 0) break;  // ended before its window came up
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return IsPraatRunning();
}

std::string PraatLink::WriteMessageFile(const std::string& line) {
  return WriteMessage(line).message();
}

std::string PraatLink::SendPraat() { return Send().message(); }

base::Status PraatLink::WriteMessage(const std::string& line) {
  const fs::path path = MessagePath();
  const std::string failed = "*Cannot create message file \"" + path.string() +
                             "\" (no privilege to write to directory, or disk full).\n";
  const std::string text = "#" + std::to_string(getpid()) + "\n" + line;
  if (!base::ReplaceFile(path.string(), text).ok()) return base::Error(ErrorKind::kIo, failed);
  return {};
}

base::Status PraatLink::Send() {
  const pid_t pid = RunningPraatPid();
  if (pid < 0 || !InstallAnswerHandler()) return NotRunning();
  TakeAnswers(pid);  // a late answer to an earlier line is not this line's answer
  const auto deadline = Clock::now() + m_options.answerTimeout;

  // Praat 6.3 answers before it has left its message handler, and a SIGUSR1 that
  // arrives before it is back in its event loop crashes it. Wait until it sleeps
  // there (a stopped Praat gets the signal when it goes on), and never signal it
  // sooner than a short gap after its last answer.
  constexpr auto kGapAfterAnswer = std::chrono::milliseconds(5);
  std::this_thread::sleep_until(m_lastAnswer + kGapAfterAnswer);
  for (char state = ProcessState(pid); state == 'R' || state == 'D' || state == 0 || state == 'Z';
       state = ProcessState(pid)) {
    if (state == 0 || state == 'Z') return NotRunning();
    if (m_cancel) return Stopped();
    if (Clock::now() >= deadline) return NoAnswer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (kill(pid, SIGUSR1) != 0) return NotRunning();

  // How often the wait checks that Praat is still alive and that it is still wanted.
  constexpr auto kAliveCheck = std::chrono::milliseconds(50);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fd{g_answerPipe[0], POLLIN, 0};
    const int ready =
        poll(&fd, 1,
             static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), kAliveCheck).count()));
    if (ready > 0 && TakeAnswers(pid)) {
      m_lastAnswer = Clock::now();
      return {};
    }
    if (!IsLivePraatProcess(pid)) {
      if (TakeAnswers(pid)) return {};
      return base::Error(ErrorKind::kCrashed, praat_status::kEnded);
    }
    if (m_cancel) return Stopped();
    if (Clock::now() >= deadline) return NoAnswer();
  }
}

bool PraatLink::SendLine(const std::string& line) {
  m_lastLine = line;
  m_lastScript.push_back(line);
  if (m_cancel) {
    SetResult(Stopped());
    return false;
  }
  // Without Praat its folder may be missing too; that is not the user's problem.
  if (!IsPraatRunning()) {
    SetResult(NotRunning());
    return false;
  }
  SetResult(WriteMessage(line));
  // Signalling Praat after a failed write would run the previous script again.
  if (m_result.ok()) SetResult(Send());
  return m_result.ok();
}

void PraatLink::ClearPraatObjects() {
  SendLine("select all");
  SendLine("Remove");
  m_objectsLeft = false;
}

bool PraatLink::RunScript(const PraatScript& script) {
  m_lastScript.clear();
  if (!script.ok()) {
    m_lastLine.clear();
    SetResult(base::Error(ErrorKind::kRefused, script.error));
    return false;
  }
  // A Praat started since the objects were made has none, and "Remove" with nothing
  // selected fails there (no answer until the bound).
  const pid_t praat = RunningPraatPid();
  if (m_objectsLeft && praat > 0 && praat == m_objectsPid) {
    ClearPraatObjects();
  } else {
    m_objectsLeft = false;
  }
  if (const base::Status written = WriteValues(script); !written.ok()) {
    m_lastLine.clear();
    SetResult(written);
    return false;
  }
  for (const auto& line : script.lines) {
    const bool sent = SendLine(line);
    // A line that reached Praat may have made objects, also when it failed.
    const ErrorKind failure = m_result.kind();
    if (sent || (failure != ErrorKind::kUnavailable && failure != ErrorKind::kIo)) {
      m_objectsLeft = true;
      m_objectsPid = praat;
    }
    if (!sent) return false;
  }
  return true;
}

base::Status PraatLink::WriteValues(const PraatScript& script) {
  const fs::path dir = DataDir();
  // Ids of an earlier script must not stand in for objects this one failed to make.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove(entry.path(), ec);
  for (const PraatValue& value : script.values) {
    const base::Status written = base::ReplaceFile((dir / value.name).string(), value.text);
    if (!written.ok()) return written;
  }
  return {};
}

fs::path PraatLink::DataDir() {
  if (m_dataDir && m_dataDir->ok()) return m_dataDir->path();
  // The folder is named inside the script lines, so its path must be plain; a temporary
  // folder set elsewhere (TMPDIR) that is not gives way to /tmp.
  for (const fs::path& parent : {fs::path(), fs::path("/tmp")}) {
    auto dir = std::make_unique<base::ScopedTempDir>("pitchwright-praat", parent);
    if (dir->ok() && IsPlainPraatFolder(dir->path())) {
      m_dataDir = std::move(dir);
      return m_dataDir->path();
    }
  }
  return {};
}

namespace {

// The refusal when the link has no data folder to hand paths over in.
PraatScript NoDataDir() {
  PraatScript refused;
  refused.error = "Cannot make a temporary folder for the paths handed to Praat.";
  return refused;
}

}  // namespace

bool PraatLink::RequestPitch(const fs::path& wavPath, PitchRange range) {
  const fs::path dir = DataDir();
  return RunScript(dir.empty() ? NoDataDir() : PitchScript(wavPath, dir, range));
}

bool PraatLink::RequestResynthesis(const ResynthesisFiles& files) {
  const fs::path dir = DataDir();
  return RunScript(dir.empty() ? NoDataDir() : ResynthesisScript(files, dir));
}

std::string PraatLink::FailureMessage() const {
  switch (m_result.kind()) {
    case ErrorKind::kNone:
      return {};
    case ErrorKind::kUnavailable:
      return "Praat is not running, so nothing was sent to it.\n" + m_status;
    case ErrorKind::kTimedOut:
      return "Praat did not answer the line \"" + m_lastLine + "\" within " +
             SecondsText(m_options.answerTimeout) +
             ": the line failed (Praat shows why in its own window), or Praat is busy or "
             "stopped.\n" +
             m_status;
    case ErrorKind::kCrashed:
      return "Praat ended while it ran the line \"" + m_lastLine + "\".\n" + m_status;
    case ErrorKind::kCancelled:
      return "The wait for Praat's answer to the line \"" + m_lastLine + "\" was stopped.";
    default:
      return m_status;
  }
}

}  // namespace editor
