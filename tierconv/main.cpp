// tierconv: converts one interval tier of a TextGrid into a label file.
//   tierconv [--help] [--version] [--] textgrid_file [tier_number]
// Exit status: 1 after a conversion (also when the tier is absent) and after the usage
// line; -1 when the file name has no extension, the label file would replace the input,
// or a file cannot be opened or written.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/line_scanner.h"
#include "base/version.h"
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

constexpr const char* kHelp =
    "Usage: tierconv [OPTION]... textgrid_file [tier_number]\n"
    "Converts one interval tier of a TextGrid into a label file.\n"
    "\n"
    "Arguments:\n"
    "  textgrid_file  a TextGrid in Praat's long text format (UTF-8 or UTF-16); the label\n"
    "                 file goes beside it: x.TextGrid gives x.lab\n"
    "  tier_number    the interval tier, counted from 1 without the point tiers (default\n"
    "                 1; a fraction is cut)\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the name and version and exit\n"
    "  --         end the options (a file name may then start with \"--\")\n"
    "\n"
    "Exit status:\n"
    "  1    converted (also when the tier does not exist: the label file then holds the\n"
    "       header only), or the usage printed after wrong arguments\n"
    "  255  a tier number that is not a number, a file name without extension, a label\n"
    "       file that would replace the input, or a file that cannot be read or written\n";

// A tier number as tierconv takes it: a number (blanks around it allowed).
bool IsNumber(const std::string& text) {
  double value = 0.0;
  return base::ParseDouble(base::Trim(text), value);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--help") {
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : -1;
    } else if (!optionsEnded && arg == "--version") {
      std::printf("%s\n", base::VersionLine("tierconv").c_str());
      return std::fflush(stdout) == 0 ? 0 : -1;
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() != 1 && args.size() != 2) {
    std::fprintf(stderr, "Usage: %s textgrid_file [tier_number]\n",
                 argc > 0 ? argv[0] : "tierconv");
    return 1;
  }
  if (args.size() == 2 && !IsNumber(args[1])) {
    std::fprintf(stderr, "tierconv: the tier number must be a number, not %s\n",
                 base::QuoteForMessage(args[1], 40).c_str());
    return -1;
  }
  const int tier = args.size() == 2 ? ParseTierNumber(args[1]) : 1;
  const tierconv::ConvertResult result = tierconv::ConvertTextGrid(args[0], tier, &std::cout);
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
