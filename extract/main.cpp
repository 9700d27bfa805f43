// Conturon: finds phrase and accent commands in an f0_ascii contour. Built with
// CONTURA_BUILD=1 it is Contura: the refined mode with negative accent commands.
#include "extract/driver.h"

#ifndef CONTURA_BUILD
#define CONTURA_BUILD 0
#endif

int main(int argc, char** argv) {
  constexpr auto program =
      CONTURA_BUILD ? extract::ExtractionProgram::kContura : extract::ExtractionProgram::kConturon;
  return extract::RunConturon(argc, argv, extract::RunIo{}, extract::TrialEvaluation::kIncremental,
                              program);
}
