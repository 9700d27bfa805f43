// tierconv: converts one interval tier of a TextGrid into a label file.
//   tierconv textgrid_file [tier_number]
// Exit status: 1 after a conversion (also when the tier is absent) and after the usage
// line; -1 when the file name has no extension, the label file would replace the input,
// or a file cannot be opened or written.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "tierconv/textgrid.h"

namespace {

// Leading decimal number of an argument, truncated toward zero; 0 when there is none.
int ParseTierNumber(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && (*first == ' ' || *first == '\t')) ++first;
  if (first != last && *first == '+') ++first;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) return (*first == '-') ? INT_MIN : INT_MAX;
  if (ec != std::errc() || ptr == first || std::isnan(value)) return 0;
  value = std::trunc(value);
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "Usage: %s textgrid_file [tier_number]\n",
                 argc > 0 ? argv[0] : "tierconv");
    return 1;
  }
  const int tier = argc == 3 ? ParseTierNumber(argv[2]) : 1;
  const tierconv::ConvertResult result = tierconv::ConvertTextGrid(argv[1], tier, &std::cout);
  std::cout.flush();
  switch (result.status) {
    case tierconv::ConvertStatus::kWritten:
      return 1;
    case tierconv::ConvertStatus::kNoExtension:
      return -1;
    default:
      std::cerr << "tierconv: " << result.message << '\n';
      return -1;
  }
}
