// pwresynth in.wav model.PAC out.wav [--praat PROGRAM] [--timeout SECONDS] [--channel N]
// Resynthesises the recording with the model contour of the PAC file through Praat in
// batch mode and writes the result to out.wav. The recording may be of any kind libsndfile
// reads; several channels are averaged unless --channel takes one (1-based). Exit status 0 on
// success, 1 when the resynthesis failed, 2 for a usage error.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/version.h"
#include "io/praat_resynthesis.h"

namespace {

constexpr const char* kUsage =
    "usage: pwresynth in.wav model.PAC out.wav [--praat PROGRAM] [--timeout SECONDS] "
    "[--channel N]\n";

constexpr const char* kHelp =
    "Usage: pwresynth [OPTION]... in.wav model.PAC out.wav\n"
    "Resynthesises a recording with the F0 model of a PAC file through Praat (PSOLA).\n"
    "\n"
    "Arguments:\n"
    "  in.wav      the recording\n"
    "  model.PAC   the phrase and accent commands and Fb of the model\n"
    "  out.wav     the result; an existing file is replaced once the new one is complete\n"
    "\n"
    "Options:\n"
    "  --praat PROGRAM    the Praat to run (default: beside pwresynth, then on the PATH)\n"
    "  --timeout SECONDS  longest run of Praat\n"
    "  --channel N        the channel of a recording with several (default: their mean)\n"
    "  -h, --help         print this help and exit\n"
    "  --version          print the name and version and exit\n"
    "  --                 end the options (a file name may then start with \"-\")\n"
    "\n"
    "Exit status:\n"
    "  0    written\n"
    "  1    the recording, the PAC file or Praat failed (the message says which)\n"
    "  2    usage error\n";

}  // namespace

// The options are checked one by one as they are met, so the first bad one ends the program. The
// number of files is known only after the loop, and Praat is looked for last.
int main(int argc, char** argv) {
  std::vector<std::string> files;
  editor::BatchResynthesis job;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded) {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--version") {
      std::cout << base::VersionLine("pwresynth") << std::endl;
      // A write that failed leaves the stream in a failed state, which becomes exit status 1.
      return std::cout ? 0 : 1;
    } else if ((arg == "--praat" || arg == "--timeout" || arg == "--channel") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--channel") {
        char* end = nullptr;
        const long channel = std::strtol(value.c_str(), &end, 10);
        // An empty value passes the end test, since strtol stops at its terminator, but gives 0
        // and is refused by the range. Text such as "2x" stops at the x. The upper bound also
        // keeps the cast to int exact.
        if (*end != '\0' || channel < 1 || channel > 65535) {
          std::cerr << "pwresynth: --channel takes a channel number from 1\n" << kUsage;
          return 2;
        }
        job.channel = static_cast<int>(channel);
      } else if (arg == "--praat") {
        // A relative path names a program from the folder pwresynth was started in.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
        // With a slash, "tools/praat" typed in /work becomes /work/tools/praat. A bare name such
        // as "praat" stays as typed, because making it absolute would tie it to the current
        // folder. The typed value also stays when the current folder cannot be determined.
        job.praatProgram = ec || value.find('/') == std::string::npos ? value : absolute.string();
      } else {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // Written as a negation so that NaN is refused too: each comparison with it is false.
        if (*end != '\0' || !(seconds > 0)) {
          std::cerr << "pwresynth: --timeout takes a number of seconds above 0\n" << kUsage;
          return 2;
        }
        // 2.5 seconds become 2500 ms; the cast drops any fraction of a millisecond.
        job.timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
      }
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kHelp << std::flush;
      return std::cout ? 0 : 1;
    } else if (!arg.empty() && arg[0] == '-') {
      // An option that takes a value but stands last on the line also ends here, because the
      // branch above asks for a following argument.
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
  // A program named with --praat skips the search altogether.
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
