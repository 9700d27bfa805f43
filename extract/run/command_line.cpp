#include "extract/run/command_line.h"

#include <cstdio>
#include <cstring>

namespace extract {
namespace {

constexpr const char* kUsageConturon =
    "Usage: interpolation [--refined] filename entry exit error Fb|auto alpha [label_ext]\n"
    "Result files: --textgrid --tsv --csv --pitchtier --json (before the file name)\n";
constexpr const char* kUsageContura =
    "Usage: interpolation [--positive] filename entry exit error Fb|auto alpha [label_ext]\n"
    "Result files: --textgrid --tsv --csv --pitchtier --json (before the file name)\n";

}  // namespace

bool TakeModeOptions(int argc, char** argv, ExtractionProgram program, Run& run,
                     std::vector<char*>& args) {
  const bool contura = program == ExtractionProgram::kContura;
  run.refined = contura ? 1 : 0;
  run.negative_accents = contura ? 1 : 0;
  args.clear();
  if (argc > 0) args.push_back(argv[0]);
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "--refined") == 0) {
      run.refined = 1;
    } else if (contura && std::strcmp(option, "--positive") == 0) {
      run.negative_accents = 0;
    } else if (std::strcmp(option, "--textgrid") == 0) {
      run.results.textgrid = true;
    } else if (std::strcmp(option, "--tsv") == 0) {
      run.results.tsv = true;
    } else if (std::strcmp(option, "--csv") == 0) {
      run.results.csv = true;
    } else if (std::strcmp(option, "--pitchtier") == 0) {
      run.results.pitchtier = true;
    } else if (std::strcmp(option, "--json") == 0) {
      run.results.json = true;
    } else {
      std::fprintf(run.io.out, "Unknown option %s\n", option);
      std::fputs(contura ? kUsageContura : kUsageConturon, run.io.out);
      return false;
    }
  }
  for (; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  return true;
}

}  // namespace extract
