// The incremental trial evaluation against the reference computation, in the earlier build.
#include "../trial_agreement.h"
#include "extract/build_variant.h"

static_assert(extract::kEarlierBuild, "this test belongs to the earlier build");
