// Locale-free number text for the file writers: printf and strtod follow LC_NUMERIC,
// which a desktop session may set to a decimal comma.
#pragma once

#include <string>

namespace base {

// printf "%.<precision>f" in the C locale (precision 0 to 60). Non-finite values give
// "nan", "-nan", "inf" or "-inf".
std::string FormatFixed(double value, int precision);

}  // namespace base
