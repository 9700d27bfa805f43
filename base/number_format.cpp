#include "base/number_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace base {

std::string FormatFixed(double value, int precision) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (precision < 0) precision = 0;
  if (precision > 60) precision = 60;
  char buf[400];  // 309 integer digits of the largest double, its point and 60 decimals
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  return std::string(buf, r.ec == std::errc() ? r.ptr : buf);
}

}  // namespace base
