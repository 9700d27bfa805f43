// Making file writes fail in a test. Tests run as root, so a folder without write
// permission does not stop them. Two ways that do:
//   FileSizeLimit  caps the size of every file this process and its children write
//                  (RLIMIT_FSIZE; SIGXFSZ is ignored, so a write beyond the cap fails with
//                  EFBIG instead of ending the process). Works for any user.
//   FullFolder     a 64 KiB tmpfs mounted on a fresh folder and filled up, so writes fail
//                  with ENOSPC as on a full disk. Needs the right to mount; Reason() says
//                  why not when Mounted() is false.
#pragma once

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"

namespace test_support {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (active_) setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Active() const { return active_; }

 private:
  rlimit old_{};
  bool active_ = false;
  void (*old_handler_)(int) = SIG_DFL;
};

class FullFolder {
 public:
  FullFolder() : dir_("full-folder") {
    if (!dir_.ok()) {
      reason_ = std::string("cannot create a folder: ") + std::strerror(errno);
      return;
    }
    const std::string& path = dir_.path().native();
    if (mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k") != 0) {
      reason_ = std::string("cannot mount a 64 KiB tmpfs to fill up (") + std::strerror(errno) +
                "); the file size limit cases cover the same writers";
      return;
    }
    mounted_ = true;
  }
  // Unmounts before the folder itself goes.
  ~FullFolder() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  const std::filesystem::path& Path() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }

  // Takes up the space left with the file ".filler"; files already there stay whole.
  void Fill() const {
    std::FILE* f = std::fopen(File(".filler").c_str(), "wb");
    if (f == nullptr) return;
    const std::vector<char> block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::fclose(f);
  }
  // Gives the space back.
  void Empty() const { std::remove(File(".filler").c_str()); }

  // The names in the folder other than the filler, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path())) {
      const std::string name = e.path().filename().string();
      if (name != ".filler") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  base::ScopedTempDir dir_;
  std::string reason_;
  bool mounted_ = false;
};

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
