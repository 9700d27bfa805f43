#include "extract/run/command_line.h"

#include <cstdio>
#include <cstring>

namespace extract {
namespace {

constexpr const char* kUsageConturon =
    "Usage: interpolation [--refined] filename entry exit error Fb|auto alpha [label_ext]\n";
constexpr const char* kUsageContura =
    "Usage: interpolation [--positive] filename entry exit error Fb|auto alpha [label_ext]\n";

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
