// Locale-independent number text for the file formats: the C library's printf and
// strtod follow LC_NUMERIC, which a desktop session may set to a decimal comma.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

// printf "%<width>.<precision>f": fixed notation, right-aligned in width characters
// (never cut). Non-finite values print as "nan", "inf" or "-inf".
std::string FormatFixed(double value, int precision, int width = 0);

// A number for reading at a glance: rounded to `decimals` places, trailing zeros and a
// bare point dropped, no minus sign on a value that rounds to zero ("0.1235", "150", "0").
std::string FormatRounded(double value, int decimals);

// printf "%<width>d".
std::string FormatInt(long long value, int width = 0);

// Parses the longest decimal floating-point prefix of text (an optional sign, digits,
// a point, an exponent; also "inf" and "nan"), as strtod does without leading blanks.
// Returns the number of characters used, 0 when text does not start with a number.
std::size_t ParseDoublePrefix(std::string_view text, double& value);

// Parses a decimal integer prefix (optional sign, digits). Returns characters used, 0
// when there is none or it does not fit a long long.
std::size_t ParseIntPrefix(std::string_view text, long long& value);

// Whole-token forms: true only when all of token is one number, finite for doubles.
bool ParseDouble(std::string_view token, double& value);
bool ParseInt(std::string_view token, long long& value);

}  // namespace editor
