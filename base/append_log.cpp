#include "base/append_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace base {
namespace {

constexpr std::size_t kBufferSize = 16384;

struct AppendLog {
  int fd = -1;
  std::string pending;
  bool failed = false;
};

// One write for the whole text; the rest follows only after a short write.
bool WriteWhole(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the whole lines of data (those before its last end mark) in one write and keeps
// the rest for the next call.
ssize_t WriteLines(void* cookie, const char* data, size_t size) {
  auto* log = static_cast<AppendLog*>(cookie);
  if (log->failed) return -1;
  log->pending.append(data, size);
  const std::size_t last = log->pending.rfind('\n');
  if (last == std::string::npos) return static_cast<ssize_t>(size);
  if (!WriteWhole(log->fd, log->pending.data(), last + 1)) {
    log->failed = true;
    log->pending.clear();
    return -1;
  }
  log->pending.erase(0, last + 1);
  return static_cast<ssize_t>(size);
}

int CloseLog(void* cookie) {
  auto* log = static_cast<AppendLog*>(cookie);
  bool good = !log->failed;
  if (good && !log->pending.empty())
    good = WriteWhole(log->fd, log->pending.data(), log->pending.size());
  if (::close(log->fd) != 0) good = false;
  delete log;
  return good ? 0 : -1;
}

}  // namespace

std::FILE* OpenAppendLog(const std::string& path) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  auto* log = new AppendLog;
  log->fd = fd;
  const cookie_io_functions_t functions = {nullptr, WriteLines, nullptr, CloseLog};
  std::FILE* f = fopencookie(log, "a", functions);
  if (f == nullptr) {
    const int error = errno;
    ::close(fd);
    delete log;
    errno = error;
    return nullptr;
  }
  // Lines gather in the stream's buffer and go out whole, many in one write.
  std::setvbuf(f, nullptr, _IOFBF, kBufferSize);
  return f;
}

}  // namespace base
