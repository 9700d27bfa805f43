// A fresh temporary folder per test, removed with all it holds when the object goes,
// and whole-file reads and writes for the tests' inputs and results.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "base/files.h"

namespace test_support {

// The whole content of the file at path; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes text to path as it is (no line-end conversion), replacing what was there.
inline void WriteAll(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "pitchwright-test") : m_dir(prefix) {}

  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return m_dir.path(); }
  bool ok() const { return m_dir.ok(); }
  // path() / name as text.
  std::string File(const std::string& name) const { return m_dir.File(name); }
  // Writes text to the file name in the folder and returns its path.
  std::string Write(const std::string& name, std::string_view text) const {
    const std::string p = File(name);
    WriteAll(p, text);
    return p;
  }

 private:
  base::ScopedTempDir m_dir;
};

}  // namespace test_support

// The names the editor and extraction tests use.
namespace editor::testing {
using test_support::ReadAll;
using test_support::TempDir;
}  // namespace editor::testing

namespace extract::testing {
using test_support::TempDir;
inline std::string ReadText(const std::string& path) { return test_support::ReadAll(path); }
inline void WriteText(const std::string& path, const std::string& text) {
  test_support::WriteAll(path, text);
}
}  // namespace extract::testing
