/*
 * Output is written to a temporary file that Commit renames over the target. The temporary file
 * lies in the target's folder, so the rename stays within one file system. temp_path_ is non-empty
 * only while such a file remains to be removed, which is how the destructor drops uncommitted
 * output.
 */
#include "extract/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace extract {

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
  std::string pattern = path_ + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return;
  temp_path_ = buffer.data();
  // mkstemp creates the file for its owner only; give it the usual permissions.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives mode
  // 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  file_ = fdopen(fd, "w");
  if (file_ == nullptr) {
    close(fd);
    std::remove(temp_path_.c_str());
    temp_path_.clear();
  }
}

ReplacingFile::~ReplacingFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temp_path_.empty()) std::remove(temp_path_.c_str());
}

bool ReplacingFile::Commit() {
  if (file_ == nullptr) return false;
  const bool written = std::ferror(file_) == 0;
  // Closing writes out buffered data and can fail, so it has to succeed before the rename.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed || std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    std::remove(temp_path_.c_str());
    temp_path_.clear();
    return false;
  }
  temp_path_.clear();
  return true;
}

}  // namespace extract
