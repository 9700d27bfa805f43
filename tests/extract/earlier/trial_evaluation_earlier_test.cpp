// The incremental trial evaluation against the reference computation, in the earlier build.
#include "../trial_agreement.h"
#include "earlier_variant.h"

// This test belongs to the earlier build.
const extract::testing::EarlierVariantSelection kEarlier;
