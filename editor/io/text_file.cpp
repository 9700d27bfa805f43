/*
 * Reads a whole file into a string under a size limit, and splits text into blank-separated tokens
 * while counting lines. ReadTextFile reports failure through the returned message and leaves the
 * text empty then. AtEnd and Next share one position and both skip blanks first, so calling AtEnd
 * before Next loses no token.
 */
#include "io/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace editor {
namespace {

bool IsSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

}  // namespace

std::string ReadTextFile(const std::string& path, std::string& text) {
  text.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return "Cannot open " + path + ": " + std::strerror(errno);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    // Not seekable (a pipe): read in pieces up to the limit.
    in.clear();
    in.seekg(0);
  } else if (static_cast<unsigned long long>(size) > kMaxTextFileBytes) {
    return path + " is too large";
  }
  in.seekg(0);
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    // Needed besides the check on the size, because a pipe has none.
    if (text.size() > kMaxTextFileBytes) {
      text.clear();
      return path + " is too large";
    }
  }
  if (in.bad()) {
    text.clear();
    return "Cannot read " + path;
  }
  return {};
}

void TokenStream::SkipSpace() {
  while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
    if (m_text[m_pos] == '\n') ++m_line;
    ++m_pos;
  }
}

bool TokenStream::AtEnd() {
  SkipSpace();
  return m_pos >= m_text.size();
}

std::string_view TokenStream::Next() {
  SkipSpace();
  const std::size_t start = m_pos;
  while (m_pos < m_text.size() && !IsSpace(m_text[m_pos])) ++m_pos;
  // Taken after the blanks are skipped: in "a\n\nb" the token b is two lines below a.
  m_tokenLine = m_line;
  return m_text.substr(start, m_pos - start);
}

std::string QuoteToken(std::string_view token) {
  std::string out;
  for (char ch : token.substr(0, 20)) {
    // Without the cast, a signed char would turn bytes from 0x80 up into '?'.
    out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
  }
  if (token.size() > 20) out += "...";
  return "'" + out + "'";
}

}  // namespace editor
