#include "base/number_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace base {
namespace {

void PadLeft(std::string& text, int width) {
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
}

}  // namespace

void AppendFixed(std::string& out, double value, int precision) {
  if (std::isnan(value)) {
    out += std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else {
    // 309 integer digits of the largest double, its sign, point and decimals.
    char buf[400];
    if (precision < 0) precision = 0;
    if (precision > 60) precision = 60;
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    if (r.ec == std::errc()) out.append(buf, r.ptr);
  }
}

std::string FormatFixed(double value, int precision, int width) {
  std::string text;
  AppendFixed(text, value, precision);
  PadLeft(text, width);
  return text;
}

std::string FormatInt(long long value, int width) {
  std::string text = std::to_string(value);
  PadLeft(text, width);
  return text;
}

}  // namespace base
