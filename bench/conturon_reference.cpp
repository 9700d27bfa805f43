// Conturon with the reference trial computation of the refinement (the whole model and
// error on every trial), for bench/conturon_bench.py to time beside the program.
#include "extract/driver.h"

int main(int argc, char** argv) {
  return extract::RunConturon(argc, argv, extract::RunIo{}, extract::TrialEvaluation::kReference);
}
