// Writing f0_ascii files: one line per 10 ms frame, four numbers "%f %f %f %f".
#pragma once

#include <span>
#include <string>

namespace formats {

// One line of an f0_ascii file, in the file's own units.
struct F0AsciiLine {
  double f0Hz = 0.0;       // 0 when unvoiced
  double voicing = 0.0;    // 1 voiced, 0 unvoiced
  double intensity = 0.0;  // Praat's frame intensity scale (frame peak / recording peak x 10000)
  double strength = 0.0;   // voicing strength, 0..1
};

// The lines as text, each number with six decimals whatever the locale.
std::string FormatF0Ascii(std::span<const F0AsciiLine> lines);

}  // namespace formats
