#include "extract/model/build_variant.h"

namespace extract {
namespace {

// Constant-initialized, so that a selection made while statics start up is never undone.
constinit const BuildVariant* g_start_variant = &kCurrentVariant;

}  // namespace

const BuildVariant& StartVariant() { return *g_start_variant; }

void SelectStartVariant(const BuildVariant& variant) { g_start_variant = &variant; }

}  // namespace extract
