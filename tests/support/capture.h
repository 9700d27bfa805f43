// What the code under test prints: streams in memory, and the extraction's three output
// streams captured with no key input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "extract/model/types.h"

namespace test_support {

// A stream in memory; Text() returns what was written so far.
class CapturedStream {
 public:
  CapturedStream() : m_file(open_memstream(&m_text, &m_size)) {}
  ~CapturedStream() {
    if (m_file != nullptr) std::fclose(m_file);
    std::free(m_text);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* file() const { return m_file; }
  std::string Text() {
    std::fflush(m_file);
    return std::string(m_text, m_size);
  }

 private:
  char* m_text = nullptr;
  std::size_t m_size = 0;
  std::FILE* m_file;
};

// out, err and log of an extraction run captured; no key input.
struct CapturedIo {
  CapturedStream out, err, log;
  extract::RunIo io() {
    extract::RunIo r;
    r.out = out.file();
    r.err = err.file();
    r.log = log.file();
    r.in = nullptr;
    return r;
  }
};

}  // namespace test_support

// The names the extraction tests use.
namespace extract::testing {
using test_support::CapturedIo;
using test_support::CapturedStream;
}  // namespace extract::testing
