#include "base/line_scanner.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace base {

bool LineScanner::Next(std::string_view& line) {
  if (m_pos >= m_text.size()) return false;
  const std::size_t end = m_text.find_first_of("\r\n", m_pos);
  ++m_line;
  if (end == std::string_view::npos) {
    line = m_text.substr(m_pos);
    m_pos = m_text.size();
    return true;
  }
  line = m_text.substr(m_pos, end - m_pos);
  m_pos = end + 1;
  if (m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
  return true;
}

bool IsBlankChar(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

void TokenStream::SkipSpace() {
  while (m_pos < m_text.size() && IsBlankChar(m_text[m_pos])) {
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
  while (m_pos < m_text.size() && !IsBlankChar(m_text[m_pos])) ++m_pos;
  m_tokenLine = m_line;
  return m_text.substr(start, m_pos - start);
}

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlankChar(text[begin])) ++begin;
  while (end > begin && IsBlankChar(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::size_t ParseDoublePrefix(std::string_view text, double& value) {
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  // from_chars takes neither a plus sign nor "-" before a sign; it does take "inf".
  if (start < text.size() && (text[start] == '+' || text[start] == '-')) return 0;
  double v = 0.0;
  const char* first = text.data() + start;
  const auto r = std::from_chars(first, text.data() + text.size(), v);
  if (r.ptr == first) return 0;
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow or underflow, told apart by the exponent's sign: strtod gives
    // HUGE_VAL or a value near 0.
    const std::string_view used(first, static_cast<std::size_t>(r.ptr - first));
    const std::size_t e = used.find_first_of("eE");
    v = (e != std::string_view::npos && e + 1 < used.size() && used[e + 1] == '-') ? 0.0 : HUGE_VAL;
  } else if (r.ec != std::errc()) {
    return 0;
  }
  value = negative ? -v : v;
  return static_cast<std::size_t>(r.ptr - text.data());
}

std::size_t ParseIntPrefix(std::string_view text, long long& value) {
  std::size_t start = 0;
  if (!text.empty() && text[0] == '+') start = 1;
  if (start < text.size() && text[start] == '+') return 0;
  long long v = 0;
  const char* first = text.data() + start;
  const auto r = std::from_chars(first, text.data() + text.size(), v, 10);
  if (r.ptr == first || r.ec != std::errc()) return 0;
  value = v;
  return static_cast<std::size_t>(r.ptr - text.data());
}

std::size_t ParseLeadingDouble(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && IsBlankChar(text[i])) ++i;
  const std::size_t used = ParseDoublePrefix(text.substr(i), value);
  return used == 0 ? 0 : i + used;
}

std::string_view CutToken(std::string_view& rest) {
  std::size_t begin = 0;
  while (begin < rest.size() && IsBlankChar(rest[begin])) ++begin;
  std::size_t end = begin;
  while (end < rest.size() && !IsBlankChar(rest[end])) ++end;
  const std::string_view token = rest.substr(begin, end - begin);
  rest.remove_prefix(end);
  return token;
}

std::string QuoteForMessage(std::string_view text, std::size_t maxChars) {
  std::string out;
  for (char ch : text.substr(0, maxChars)) {
    out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
  }
  if (text.size() > maxChars) out += "...";
  return "'" + out + "'";
}

bool ParseDouble(std::string_view text, double& value) {
  double v = 0.0;
  if (text.empty() || ParseDoublePrefix(text, v) != text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseFloat(std::string_view text, float& value) {
  // Straight to single precision, rounded once, as strtof rounds.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  float v = 0.0f;
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), last, v);
  if (text.empty() || ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseInt(std::string_view text, long long& value) {
  long long v = 0;
  if (text.empty() || ParseIntPrefix(text, v) != text.size()) return false;
  value = v;
  return true;
}

}  // namespace base
