// Helpers of the fuzz targets: the input as text in memory or as a file in a folder of
// this process, and sinks for the readers' messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "base/files.h"

namespace fuzz {

// The input as text, for readers that parse from memory.
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A folder of this process under the temporary folder ($TMPDIR or /tmp), removed when
// the process exits.
inline const std::string& TempDir() {
  static const base::ScopedTempDir dir("fuzz");
  static const std::string path = dir.path().string();
  if (path.empty()) std::abort();
  return path;
}

// Writes bytes to TempDir()/name and returns its path.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = TempDir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  return path;
}

inline std::string WriteInput(const std::string& name, std::string_view bytes) {
  return WriteInput(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Removes a file the reader may have written beside its input.
inline void Remove(const std::string& name) { std::remove((TempDir() + "/" + name).c_str()); }

// /dev/null for writing (messages) and for reading (key waits).
inline std::FILE* NullOut() {
  static std::FILE* f = std::fopen("/dev/null", "w");
  return f;
}
inline std::FILE* NullIn() {
  static std::FILE* f = std::fopen("/dev/null", "r");
  return f;
}

// A stream that drops everything written to it.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
inline std::ostream& NullStream() {
  static NullBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
}

// Splits a two-file input at its first NUL byte: the part before it and the rest.
inline void SplitAtNul(const std::uint8_t* data, std::size_t size, std::string_view& first,
                       std::string_view& second) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = all.find('\0');
  first = all.substr(0, nul);
  second = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
}

}  // namespace fuzz
