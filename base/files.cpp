#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace base {
namespace {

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

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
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

Status ReplaceFile(const std::string& path, std::string_view content) {
  if (path.empty()) return Error(ErrorKind::kIo, "Cannot write a file without a name");
  std::string temp;
  const int fd = CreateUniqueFile(TempPrefixFor(path), temp);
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
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return WriteFailure(path, error);
  }
  return {};
}

ReplacingFile::ReplacingFile(std::string path) : m_path(std::move(path)) {
  std::string temp;
  const int fd = CreateUniqueFile(TempPrefixFor(m_path), temp);
  if (fd < 0) return;
  KeepMode(fd, m_path);
  m_file = fdopen(fd, "w");
  if (m_file == nullptr) {
    close(fd);
    unlink(temp.c_str());
    return;
  }
  m_tempPath = std::move(temp);
}

ReplacingFile::~ReplacingFile() {
  if (m_file != nullptr) std::fclose(m_file);
  if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
}

bool ReplacingFile::Commit() {
  if (m_file == nullptr) return false;
  bool good = std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
  if (good && fsync(fileno(m_file)) != 0 && errno != EINVAL) good = false;
  if (std::fclose(m_file) != 0) good = false;
  m_file = nullptr;
  if (good && std::rename(m_tempPath.c_str(), m_path.c_str()) == 0) {
    m_tempPath.clear();
    return true;
  }
  unlink(m_tempPath.c_str());
  m_tempPath.clear();
  return false;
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
