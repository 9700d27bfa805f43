// Conturon with the reference trial computation of the refinement (the whole model and
// error on every trial), for bench/conturon_bench.py to time beside the program. Built with
// CONTURON_EARLIER_VARIANT=1 it runs as the earlier build, beside Conturon-earlier.
#include "extract/run/driver.h"

#ifndef CONTURON_EARLIER_VARIANT
#define CONTURON_EARLIER_VARIANT 0
#endif

int main(int argc, char** argv) {
  const extract::BuildVariant& variant =
      CONTURON_EARLIER_VARIANT ? extract::kEarlierVariant : extract::kCurrentVariant;
  return extract::RunConturon(argc, argv, extract::RunIo{}, extract::TrialEvaluation::kReference,
                              extract::ExtractionProgram::kConturon, variant);
}
