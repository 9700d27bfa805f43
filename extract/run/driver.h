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

// How steps 3-18 ended: completed (the final commands in the PAC file and total_error the
// mean error of the final model, as the last line prints it), or not with the exit status
// (kStatusNoCommands when no phrase or accent command was found, -1 for errors).
struct ContourSteps {
  bool completed = false;
  int status = 0;
  float total_error = 0.0f;
};

// Steps 3-18 of a run whose parameters, contour (run.f0_rec, run.n_frames) and labels are
// in place, with run.io.log open: the stages, the per-run table (to table, when given) and
// the final error. extract/run/contour_run.h runs them on a contour in memory.
ContourSteps RunContourSteps(Run& run, std::FILE* table);

}  // namespace extract
