#include "base/line_scanner.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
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

namespace {

template <class T>
bool ParseWhole(std::string_view text, T& value) {
  if (text.empty()) return false;
  // from_chars takes no leading '+'.
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  }
  T parsed{};
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), last, parsed);
  if (ec != std::errc() || ptr != last) return false;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(parsed)) return false;
  }
  value = parsed;
  return true;
}

}  // namespace

bool ParseDouble(std::string_view text, double& value) { return ParseWhole(text, value); }
bool ParseFloat(std::string_view text, float& value) { return ParseWhole(text, value); }
bool ParseInt(std::string_view text, long long& value) { return ParseWhole(text, value); }

std::size_t ParseLeadingDouble(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && IsBlankChar(text[i])) ++i;
  std::size_t start = i;
  bool negative = false;
  if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
    negative = text[start] == '-';
    ++start;
  }
  double parsed = 0.0;
  const char* first = text.data() + start;
  const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), parsed);
  if (ptr == first || (start < text.size() && text[start] == '-')) return 0;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of double: as strtod, huge or zero by the size of the exponent.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string copy(first, ptr);
    parsed = strtod_l(copy.c_str(), nullptr, c_locale);
  }
  value = negative ? -parsed : parsed;
  return static_cast<std::size_t>(ptr - text.data());
}

std::string QuoteForMessage(std::string_view text, std::size_t maxChars) {
  std::string out;
  for (char ch : text.substr(0, maxChars)) {
    out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
  }
  if (text.size() > maxChars) out += "...";
  return "'" + out + "'";
}

}  // namespace base
