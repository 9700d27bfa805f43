// Locale-independent number text for the file formats (base/number_format.h and
// base/line_scanner.h): the C library's printf and strtod follow LC_NUMERIC, which a
// desktop session may set to a decimal comma.
#pragma once

#include <string>

#include "base/line_scanner.h"
#include "base/number_format.h"

namespace editor {

using base::FormatFixed;
using base::FormatInt;
using base::ParseDouble;
using base::ParseDoublePrefix;
using base::ParseInt;
using base::ParseIntPrefix;

// A number for reading at a glance: rounded to `decimals` places, trailing zeros and a
// bare point dropped, no minus sign on a value that rounds to zero ("0.1235", "150", "0").
std::string FormatRounded(double value, int decimals);

}  // namespace editor
