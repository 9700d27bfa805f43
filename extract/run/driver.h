// The Conturon run: command line, files, the stages in order, the per-run table.
#pragma once

#include "extract/model/build_variant.h"
#include "extract/model/types.h"
#include "extract/run/command_line.h"

namespace extract {

// Runs Conturon on argv (argv[0] the program name) with its messages on io (io.log is
// opened by the run itself). Returns the exit status: 0, or -1 for usage errors, a bad
// file name and files that cannot be opened. evaluation picks the trial computation of the
// refinement (both give the same commands up to rounding). Leading options ("--refined";
// Contura: "--positive") are taken out first; Contura runs the refined mode with negative
// accent commands. variant is the build the run behaves as (Conturon-earlier passes
// kEarlierVariant).
int RunConturon(int argc, char** argv, RunIo io,
                TrialEvaluation evaluation = TrialEvaluation::kIncremental,
                ExtractionProgram program = ExtractionProgram::kConturon,
                const BuildVariant& variant = StartVariant());

}  // namespace extract
