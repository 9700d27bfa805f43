// Contours in the f0_ascii text form the extraction reads: one line per 10 ms frame,
// "F0 voicing energy autocorrelation".
#pragma once

#include <cstdio>
#include <string>

namespace test_support {

// The line of one frame: a voiced one (f0Hz > 0) as a pitch tracker writes it, with
// voicing 1, energy 10000 and autocorrelation 0.9, or an unvoiced one.
inline std::string F0AsciiLine(double f0Hz) {
  if (!(f0Hz > 0.0)) return "0.000000 0.000000 0.000000 0.400000\n";
  char line[128];
  std::snprintf(line, sizeof line, "%f 1.000000 10000.000000 0.900000\n", f0Hz);
  return line;
}

}  // namespace test_support
