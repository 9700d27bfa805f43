// The leading options of the extraction programs.
#pragma once

#include <vector>

#include "extract/model/run_state.h"

namespace extract {

// Which program runs: Contura is the refined mode with negative accent commands.
enum class ExtractionProgram { kConturon, kContura };

// Exit statuses of the programs: the final model written; no phrase or no accent command
// found (the PAC file keeps its earlier content); a usage error or a file that cannot be
// read or written (-1, seen as 255).
inline constexpr int kStatusWritten = 0;
inline constexpr int kStatusNoCommands = 2;
inline constexpr int kStatusFailed = -1;

// What the options ask for besides the mode.
struct RunOptions {
  bool quiet = false;  // standard output gets the final line only
  bool sync = true;    // replaced files reach the disk before their rename
};

// How the options end: run with the remaining arguments, or leave with status 0 (help
// or version printed) or as a usage error (message printed).
enum class OptionsOutcome { kRun, kDone, kUsageError };

// Takes the options (leading arguments that start with "--"; "--" itself ends them) out
// of argv, sets the mode of run and options and returns the remaining arguments (argv[0]
// first, then a null). Both programs know "--refined", "--quiet", "--no-sync", "--help"
// (usage and arguments on io.out), "--version" (name and version on io.out), and the
// result files "--textgrid", "--tsv", "--commands-tsv", "--csv", "--pitchtier" and
// "--json" (run.results); Contura also "--positive" (no negative commands). An unknown
// option prints "Unknown option %s\n" and the usage on io.out.
OptionsOutcome TakeOptions(int argc, char** argv, ExtractionProgram program, Run& run,
                           RunOptions& options, std::vector<char*>& args);

// TakeOptions without the other options: true when the run goes on.
bool TakeModeOptions(int argc, char** argv, ExtractionProgram program, Run& run,
                     std::vector<char*>& args);

}  // namespace extract
