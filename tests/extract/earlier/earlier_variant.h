// The earlier tests run the one library as the earlier build. Each of their files makes
// one EarlierVariantSelection at file scope; it selects kEarlierVariant as the start variant
// of the test executable before any test runs, so that every Run, SearchContext and stage
// call that names no variant takes it.
#pragma once

#include <string>
#include <vector>

#include "extract/model/build_variant.h"
#include "extract/model/types.h"
#include "extract/pac_file.h"

namespace extract::testing {

struct EarlierVariantSelection {
  EarlierVariantSelection() { SelectStartVariant(kEarlierVariant); }
};

namespace earlier {

// ReadPac with the earlier rule for an amplitude of 0. An object rather than a function, so
// that a using-declaration of it takes unqualified calls from extract::ReadPac (no
// argument-dependent lookup is done for an object).
struct EarlierReadPac {
  int operator()(std::vector<PhraseCommand>& phrases, std::vector<AccentCommand>& accents,
                 float& ln_fb, const std::string& name, const RunIo& io,
                 bool* file_read = nullptr) const {
    return extract::ReadPac(phrases, accents, ln_fb, name, io, file_read,
                            kEarlierVariant.zero_amplitude_is_negative);
  }
};
inline constexpr EarlierReadPac ReadPac{};

}  // namespace earlier
}  // namespace extract::testing
