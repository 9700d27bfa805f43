#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <system_error>

namespace base {
namespace {

// Off only in batch runs (SetSyncToDisk).
std::atomic<bool> g_syncToDisk{true};

// A name part that another process is unlikely to pick at the same moment.
std::string RandomSuffix() {
  static std::atomic<unsigned> counter{0};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::mt19937 generator(device() ^ (counter.fetch_add(1) * 2654435761u) ^
                         static_cast<unsigned>(getpid()));
  std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
  std::string out(6, 'x');
  for (char& ch : out) ch = kChars[pick(generator)];
  return out;
}

// The temporary sibling of path: ".<name>." in the same folder.
std::string TempPrefixFor(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + ".";
}

// Gives the new file the permissions of the one it replaces, if any.
void KeepMode(int fd, const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
}

Status WriteFailure(const std::string& path, int error) {
  return Error(ErrorKind::kIo, "Cannot write " + path + ": " + std::strerror(error),
               std::strerror(error));
}

// The temporary files that are open now, for the interrupt handler. A slot is free (0),
// being filled (1) or holds a path (2); the handler reads only slots that hold one.
constexpr int kTempSlots = 64;
constexpr std::size_t kTempPathBytes = 4096;
struct TempSlot {
  std::atomic<int> state{0};
  char path[kTempPathBytes];
};
TempSlot g_tempSlots[kTempSlots];

int RememberTemp(const std::string& path) {
  if (path.size() >= kTempPathBytes) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    int expected = 0;
    if (g_tempSlots[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(g_tempSlots[i].path, path.c_str(), path.size() + 1);
      g_tempSlots[i].state.store(2);
      return i;
    }
  }
  return -1;
}

void ForgetTemp(int slot) {
  if (slot >= 0) g_tempSlots[slot].state.store(0);
}

extern "C" void RemoveTempsAndEnd(int sig) {
  for (TempSlot& slot : g_tempSlots)
    if (slot.state.load() == 2) unlink(slot.path);
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTempsAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

int CreateUniqueFile(const std::string& prefix, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix + RandomSuffix();
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      path = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

Result<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return Error(error == ENOENT ? ErrorKind::kNotFound : ErrorKind::kIo,
                 "Cannot open " + path + ": " + std::strerror(error), std::strerror(error));
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) > maxBytes) {
    close(fd);
    return Error(ErrorKind::kTooLarge, path + " is too large");
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return Error(ErrorKind::kIo, "Cannot read " + path);
    }
    // A pipe or device has no size to check beforehand.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
      close(fd);
      return Error(ErrorKind::kTooLarge, path + " is too large");
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

namespace {

// A new temporary sibling of path, remembered for the interrupt handler; the signals it
// handles wait meanwhile, so that no interrupt falls between the file's creation and its
// record. Returns the descriptor (or -1 with errno) and sets temp and slot.
int CreateRememberedTemp(const std::string& path, std::string& temp, int& slot) {
  sigset_t handled, old;
  sigemptyset(&handled);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&handled, sig);
  pthread_sigmask(SIG_BLOCK, &handled, &old);
  const int fd = CreateUniqueFile(TempPrefixFor(path), temp);
  const int error = errno;
  slot = fd >= 0 ? RememberTemp(temp) : -1;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return fd;
}

}  // namespace

void SetSyncToDisk(bool sync) { g_syncToDisk = sync; }

Status ReplaceFile(const std::string& path, std::string_view content) {
  if (path.empty()) return Error(ErrorKind::kIo, "Cannot write a file without a name");
  std::string temp;
  int slot = -1;
  const int fd = CreateRememberedTemp(path, temp, slot);
  if (fd < 0) return WriteFailure(path, errno);
  KeepMode(fd, path);
  const char* p = content.data();
  std::size_t left = content.size();
  int error = 0;
  while (left > 0 && error == 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (error == 0 && g_syncToDisk && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  ForgetTemp(slot);
  if (error != 0) return WriteFailure(path, error);
  return {};
}

ReplacingFile::ReplacingFile(std::string path) : m_path(std::move(path)) {
  std::string temp;
  const int fd = CreateRememberedTemp(m_path, temp, m_tempSlot);
  if (fd < 0) return;
  KeepMode(fd, m_path);
  m_file = fdopen(fd, "w");
  if (m_file == nullptr) {
    close(fd);
    unlink(temp.c_str());
    ForgetTemp(m_tempSlot);
    m_tempSlot = -1;
    return;
  }
  m_tempPath = std::move(temp);
}

ReplacingFile::~ReplacingFile() {
  if (m_file != nullptr) std::fclose(m_file);
  if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
  ForgetTemp(m_tempSlot);
}

bool ReplacingFile::Commit() {
  if (m_file == nullptr) return false;
  bool good = std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
  if (good && g_syncToDisk && fsync(fileno(m_file)) != 0 && errno != EINVAL) good = false;
  if (std::fclose(m_file) != 0) good = false;
  m_file = nullptr;
  if (good && std::rename(m_tempPath.c_str(), m_path.c_str()) != 0) good = false;
  if (!good) unlink(m_tempPath.c_str());
  m_tempPath.clear();
  ForgetTemp(m_tempSlot);
  m_tempSlot = -1;
  return good;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first = {};
  struct stat second = {};
  if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

ScopedTempDir::ScopedTempDir(const std::string& prefix, const std::filesystem::path& parent) {
  std::error_code ec;
  const std::filesystem::path root =
      parent.empty() ? std::filesystem::temp_directory_path(ec) : parent;
  if (ec) return;
  std::string pattern = (root / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

}  // namespace base
