// The incremental trial evaluation of the refinement against the reference computation.
#include "trial_agreement.h"
