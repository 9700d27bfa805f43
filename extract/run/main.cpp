// Conturon: finds phrase and accent commands in an f0_ascii contour. Built with
// CONTURA_BUILD=1 it is Contura: the refined mode with negative accent commands. Built with
// CONTURON_EARLIER_VARIANT=1 it is Conturon-earlier: the same library, run as the earlier
// build (kEarlierVariant).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "extract/run/driver.h"
#include "extract/run/serve.h"

#ifndef CONTURA_BUILD
#define CONTURA_BUILD 0
#endif
#ifndef CONTURON_EARLIER_VARIANT
#define CONTURON_EARLIER_VARIANT 0
#endif

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary table or PAC file behind.
  base::RemoveTemporaryFilesOnInterrupt();
  constexpr auto program =
      CONTURA_BUILD ? extract::ExtractionProgram::kContura : extract::ExtractionProgram::kConturon;
  const extract::BuildVariant& variant =
      CONTURON_EARLIER_VARIANT ? extract::kEarlierVariant : extract::kCurrentVariant;
  const auto run = [&](int n, char** args) {
    return extract::RunConturon(n, args, extract::RunIo{}, extract::TrialEvaluation::kIncremental,
                                program, variant);
  };
  if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) {
    // The replies go where standard output went at the start; each run's output elsewhere.
    const int reply = ::dup(STDOUT_FILENO);
    if (reply < 0) {
      std::perror("*** error : --serve");
      return 255;
    }
    return extract::ServeRuns(stdin, reply, argv[0], run);
  }
  return run(argc, argv);
}
