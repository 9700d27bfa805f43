#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace editor {

std::string FormatFixed(double value, int precision, int width) {
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else {
    char buf[400];  // 309 integer digits of the largest double, its point and decimals
    if (precision < 0) precision = 0;
    if (precision > 60) precision = 60;
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    text.assign(buf, r.ec == std::errc() ? r.ptr : buf);
  }
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

std::string FormatRounded(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  if (!std::isfinite(value)) return text;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string FormatInt(long long value, int width) {
  std::string text = std::to_string(value);
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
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

bool ParseDouble(std::string_view token, double& value) {
  double v = 0.0;
  if (token.empty() || ParseDoublePrefix(token, v) != token.size() || !std::isfinite(v)) {
    return false;
  }
  value = v;
  return true;
}

bool ParseInt(std::string_view token, long long& value) {
  long long v = 0;
  if (token.empty() || ParseIntPrefix(token, v) != token.size()) return false;
  value = v;
  return true;
}

}  // namespace editor
