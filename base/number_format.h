// Number text for writers, the same whatever the locale: printf's "%f" and "%d" follow
// LC_NUMERIC, which a desktop session may set to a decimal comma.
#pragma once

#include <string>

namespace base {

// printf "%<width>.<precision>f": fixed notation, right-aligned in width characters (never
// cut). Non-finite values are "nan", "-nan", "inf" or "-inf".
std::string FormatFixed(double value, int precision, int width = 0);
// FormatFixed without padding, appended to out.
void AppendFixed(std::string& out, double value, int precision);

// printf "%<width>d".
std::string FormatInt(long long value, int width = 0);

}  // namespace base
