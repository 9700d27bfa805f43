// Writing a file that replaces another one whole or not at all.
#pragma once

#include <cstdio>
#include <string>

namespace extract {

// A temporary file beside `path` that takes its place on Commit. Until then an existing
// file at `path` stays as it was; a ReplacingFile destroyed without Commit leaves nothing.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The open temporary file; null when it could not be created.
  std::FILE* file() const { return file_; }
  const std::string& path() const { return path_; }

  // Closes the temporary file and renames it to path. False (and nothing replaced) when a
  // write failed, or closing or renaming did.
  bool Commit();

 private:
  std::string path_;
  std::string temp_path_;
  std::FILE* file_ = nullptr;
};

}  // namespace extract
