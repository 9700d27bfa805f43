// pwresynth in.wav model.PAC out.wav [--praat PROGRAM] [--timeout SECONDS] [--channel N]
// Resynthesises the recording with the model contour of the PAC file through Praat in
// batch mode and writes the result to out.wav. The recording may be of any kind libsndfile
// reads; several channels are averaged unless --channel takes one (1-based). Exit status 0 on
// success, 1 when the resynthesis failed, 2 for a usage error.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "io/praat_resynthesis.h"

namespace {

constexpr const char* kUsage =
    "usage: pwresynth in.wav model.PAC out.wav [--praat PROGRAM] [--timeout SECONDS] "
    "[--channel N]\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  editor::BatchResynthesis job;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--praat" || arg == "--timeout" || arg == "--channel") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--channel") {
        char* end = nullptr;
        const long channel = std::strtol(value.c_str(), &end, 10);
        if (*end != '\0' || channel < 1 || channel > 65535) {
          std::cerr << "pwresynth: --channel takes a channel number from 1\n" << kUsage;
          return 2;
        }
        job.channel = static_cast<int>(channel);
      } else if (arg == "--praat") {
        job.praatProgram = value;
      } else {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        if (*end != '\0' || !(seconds > 0)) {
          std::cerr << "pwresynth: --timeout takes a number of seconds above 0\n" << kUsage;
          return 2;
        }
        job.timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
      }
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "pwresynth: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 3) {
    std::cerr << kUsage;
    return 2;
  }
  job.wavPath = files[0];
  job.pacPath = files[1];
  job.outputPath = files[2];
  if (job.praatProgram.empty()) {
    const auto praat = editor::FindPraatProgram();
    if (!praat) {
      std::cerr << "pwresynth: Praat was found neither beside pwresynth nor on the PATH; "
                   "install it (apt-get install praat) or name it with --praat\n";
      return 1;
    }
    job.praatProgram = *praat;
  }
  const editor::BatchResult result = editor::ResynthesiseWithPraat(job);
  if (!result.ok) {
    std::cerr << "pwresynth: " << result.message << "\n";
    return 1;
  }
  return 0;
}
