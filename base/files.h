// The file system, whole files at a time: bounded reads, replacement through a temporary
// file in the same folder (the old file stays as it was on any failure), and scratch
// folders that remove themselves.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace base {

// Largest text file read whole; far above any contour, command, label or Pitch file of a
// recording.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{256} << 20;

// The whole content of the file at path. Errors: "Cannot open <path>: <reason>" (kNotFound
// when it does not exist, else kIo), "<path> is too large" (kTooLarge), "Cannot read
// <path>" (kIo; also for a folder).
Result<std::string> ReadWholeFile(const std::string& path,
                                  std::size_t maxBytes = kMaxTextFileBytes);

// Writes content to path through a temporary file in the same folder, flushed to disk
// and renamed over path. New files get the usual permissions (0666 less the umask); a
// replaced file keeps its permissions. Error: "Cannot write <path>: <reason>" (kIo), the
// file at path unchanged and no temporary file left.
Status ReplaceFile(const std::string& path, std::string_view content);

// Whether ReplaceFile and ReplacingFile wait for the data to reach the disk before the
// rename (they do unless told otherwise). Batch runs turn it off: their results are
// computed again, and a crash may then leave a result empty or cut short. Set it once,
// at the start of a program.
void SetSyncToDisk(bool sync);

// A temporary file beside path that takes its place on Commit, for writers that stream
// with stdio. Until then an existing file at path stays as it was; a ReplacingFile
// destroyed without Commit leaves nothing behind.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The open temporary file; null when it could not be created.
  std::FILE* file() const { return m_file; }
  const std::string& path() const { return m_path; }

  // Flushes, closes and renames the temporary file to path. False (and nothing replaced)
  // when a write failed, or flushing, closing or renaming did.
  bool Commit();

 private:
  std::string m_path;
  std::string m_tempPath;
  std::FILE* m_file = nullptr;
  int m_tempSlot = -1;  // the interrupt handler's record of m_tempPath
};

// Creates a new file with a unique name "<prefix>XXXXXX" in the same folder as prefix's
// path, with mode 0666 less the umask. Returns its descriptor and sets path, or -1.
int CreateUniqueFile(const std::string& prefix, std::string& path);

// True when both paths name the same existing file (the same device and inode, so also
// through a hard link, a symbolic link or another spelling such as "./x"); false when
// either cannot be examined.
bool SameFile(const std::string& a, const std::string& b);

// Removes the temporary files of ReplaceFile and ReplacingFile that are still open when
// the process gets SIGINT, SIGTERM or SIGHUP, then ends it by that signal as before.
// Signals that were ignored stay ignored. For programs; call it once at the start.
void RemoveTemporaryFilesOnInterrupt();

// A fresh folder under the system's temporary folder (or under parent), removed with all
// it holds when the object goes.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(const std::string& prefix = "pitchwright",
                         const std::filesystem::path& parent = {});
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return m_path; }
  bool ok() const { return !m_path.empty(); }
  // path() / name as text.
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

}  // namespace base
