// The FIR filter file of the extraction (accent1Hz.fir): free text, then the first line
// holding "ORDER OF ZERO FACTOR", a line beginning with the order N, and N pairs of lines:
// a label line and a line beginning with the coefficient. Lines end at LF, CRLF or a lone
// CR, whatever their length; numbers are read locale-free and must be finite in single
// precision; text after them on their lines and after the last pair is not read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace formats {

inline constexpr const char* kFilterMarker = "ORDER OF ZERO FACTOR";

struct FilterFile {
  std::vector<float> coefficients;  // h[0 .. N - 1]
};

// Parses a filter file of order 1 .. maxOrder; name is only for messages. order, when
// given, gets the order as soon as it is read and found in range (0 before). Errors
// (kBadData): "<name>: no line "ORDER OF ZERO FACTOR"", "<name>: no filter order after
// "ORDER OF ZERO FACTOR"", "<name>: filter order N is not between 1 and <maxOrder>",
// "<name>: coefficient c of N is missing".
base::Result<FilterFile> ParseFilterFile(std::string_view text, const std::string& name,
                                         int maxOrder, int* order = nullptr);

// ParseFilterFile on the file at path (base::ReadWholeFile's errors when it cannot be read).
base::Result<FilterFile> ReadFilterFile(const std::string& path, int maxOrder,
                                        int* order = nullptr);

}  // namespace formats
