// The accent component has two forms on purpose. The extraction limits the difference of
// the two step responses to the ceiling (extract/model/model.h); the editor limits each step
// response by gamma before taking the difference (editor/core/model_params.h). They agree
// while an accent rises and on its plateau, and part after the end of a long accent,
// where the editor's curve falls from a lower value. Neither is to be made the other.
#include <gtest/gtest.h>

#include <vector>

#include "core/model_params.h"
#include "extract/model/model.h"

namespace {

// One accent of 1 s from 0.1 s, Aa 0.5, beta 20/s (0.2 per 10 ms frame), ceiling 0.9.
constexpr double kT1S = 0.1;
constexpr double kT2S = 1.1;
constexpr double kAa = 0.5;
constexpr double kBetaPerS = 20.0;

struct Case {
  const char* name;
  int frame;  // 10 ms frames from 0
  double extraction;
  double editor;
};
const Case kCases[] = {
    {"rising, 50 ms after T1", 15, 0.132, 0.132},
    {"plateau, at the ceiling", 60, 0.450, 0.450},
    {"50 ms after T2 of a long accent", 115, 0.368, 0.318},
};

TEST(AccentForms, CeilingOnTheDifferenceAgainstCeilingOnEachStep) {
  extract::AccentCommand a;
  a.T1 = static_cast<float>(kT1S * 100.0);
  a.T2 = static_cast<float>(kT2S * 100.0);
  a.Aa = static_cast<float>(kAa);
  a.beta = static_cast<float>(kBetaPerS / 100.0);
  const std::vector<extract::AccentCommand> accents = {a};
  std::vector<float> extraction(200);
  extract::AccentComponent(accents, extraction);

  editor::ModelParams editorModel;
  editorModel.gamma = extract::kAccentCeiling;
  editorModel.tones.InsertFull({kT1S, kT2S, kAa, 0.0, 0.0, 0.0, kBetaPerS});

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(extraction[c.frame], c.extraction, 5e-4);
    EXPECT_NEAR(editorModel.ToneComponent(c.frame * 0.01), c.editor, 5e-4);
  }
}

}  // namespace
