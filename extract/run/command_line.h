// The leading options of the extraction programs.
#pragma once

#include <vector>

#include "extract/model/run_state.h"

namespace extract {

// Which program runs: Contura is the refined mode with negative accent commands.
enum class ExtractionProgram { kConturon, kContura };

// Takes the options (leading arguments that start with "--") out of argv, sets the
// mode of run and returns the remaining arguments (argv[0] first). Conturon knows
// "--refined"; Contura "--positive" (no negative commands) and "--refined" (no effect).
// Both take "--textgrid", "--tsv", "--csv", "--pitchtier" and "--json" (run.results).
// An unknown option prints "Unknown option %s\n" and the usage on io.out and gives
// false.
bool TakeModeOptions(int argc, char** argv, ExtractionProgram program, Run& run,
                     std::vector<char*>& args);

}  // namespace extract
