/*
 * Builds the text of a contour in one string, converting each number in a stack buffer before
 * appending it.
 */
#include "formats/f0_ascii_writer.h"

#include <charconv>

namespace formats {
namespace {

// printf's "%f", independent of the process locale.
void AppendFixed6(std::string& out, double value) {
  // The longest finite value, -DBL_MAX, takes a sign, 309 digits, a point and 6 decimals: 317
  // characters.
  char buf[400];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  out.append(ec == std::errc() ? std::string_view(buf, ptr - buf) : std::string_view("0.000000"));
}

}  // namespace

std::string FormatF0Ascii(std::span<const F0AsciiLine> lines) {
  std::string out;
  for (const F0AsciiLine& line : lines) {
    AppendFixed6(out, line.f0Hz);
    out += ' ';
    AppendFixed6(out, line.voicing);
    out += ' ';
    AppendFixed6(out, line.intensity);
    out += ' ';
    AppendFixed6(out, line.strength);
    out += '\n';
  }
  return out;
}

}  // namespace formats
