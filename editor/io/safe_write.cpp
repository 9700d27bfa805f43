/*
 * Writes the content to a temporary file and renames it over the target as the last step, so the
 * target is never seen half written. Each failure after the temporary file is made removes it
 * again.
 */
#include "io/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace editor {
namespace {

std::string Failure(const std::string& path, int error) {
  return "Cannot write " + path + ": " + std::strerror(error);
}

}  // namespace

std::string WriteFileReplacing(const std::string& path, std::string_view content) {
  if (path.empty()) return "Cannot write a file without a name";
  const std::filesystem::path target(path);
  // Same folder as the target, because rename cannot cross file systems.
  std::string temp =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Failure(path, errno);
  // mkstemp makes the file private; give it the usual permissions of a new file.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once.
  umask(mask);
  fchmod(fd, 0666 & ~mask);

  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close and unlink may change errno.
      const int error = errno;
      close(fd);
      unlink(temp.c_str());
      return Failure(path, error);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return Failure(path, error);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return Failure(path, error);
  }
  return {};
}

}  // namespace editor
