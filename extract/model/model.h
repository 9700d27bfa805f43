// Model synthesis on the 10 ms frame grid and the error measure of the searches.
//
// ln F0(k) = ln_fb + phr_comp[k] + acc_comp[k]. Times are in frames, time constants per
// frame; every value is computed and stored in single precision, as the searches compare
// errors against fixed thresholds.
#pragma once

#include <cmath>
#include <span>

#include "extract/model/types.h"

namespace extract {

// Accent responses are cut off this many frames (0.5 s) after the offset.
inline constexpr long long kAccentTailFrames = 50;
// Ceiling of the accent response.
inline constexpr float kAccentCeiling = 0.9f;

// The step response 1 - (1 + beta x) exp(-beta x) of the accent filter, x in frames.
inline float AccentStepResponse(float x, float beta) {
  return 1.0f - std::exp(-x * beta) * (x * beta + 1.0f);
}

// The limited difference of the step responses of accent command a at frame j, which
// its amplitude multiplies: it depends on T1, T2 and beta only.
inline float AccentShapeAt(const AccentCommand& a, long long j) {
  const float fj = static_cast<float>(j);
  float g = AccentStepResponse(fj - a.T1, a.beta);
  if (fj >= a.T2) g -= AccentStepResponse(fj - a.T2, a.beta);
  if (g > kAccentCeiling) g = kAccentCeiling;
  return g;
}

// What accent command a adds at frame j (inside its support trunc(T1) <= j < trunc(T2) + 50).
// AccentComponent and the incremental evaluator share it, so both give the same bits.
inline float AccentValueAt(const AccentCommand& a, long long j) {
  return a.Aa * AccentShapeAt(a, j);
}

// What a phrase command of amplitude ap adds d frames after trunc(T0), with
// shape = (d * alpha) * alpha and decay = exp(-d * alpha) of its time constant.
inline float PhraseValue(float ap, float shape, float decay) { return 100.0f * ap * shape * decay; }

// Sets out to the phrase component of the commands: for each command, frames
// trunc(T0) <= j < trunc(T0e) get 100 * Ap * d * alpha^2 * exp(-d * alpha) added,
// d = j - trunc(T0). Frames outside out are skipped.
void PhraseComponent(std::span<const PhraseCommand> phrases, std::span<float> out);

// Sets out to the accent component: for each command, frames
// trunc(T1) <= j < trunc(T2) + 50 get Aa * g added, g the difference of the step responses
// at T1 and (from T2 on) at T2, limited to 0.9. Frames outside out are skipped.
// The editor limits each step response instead (editor/core/model_params.h), so after a
// long accent's end the two differ: Aa 0.5, beta 0.2, 5 frames after T2 give 0.368 here
// and 0.318 there. Both forms are kept on purpose (tests/model/accent_forms_test.cpp).
void AccentComponent(std::span<const AccentCommand> accents, std::span<float> out);

// mode 1: a[k] = ln_fb + b[k] + a[k]; any other mode: b[k] = ln_fb + a[k] + b[k]
// (over the frames both arrays have).
void AddComponents(std::span<float> a, std::span<float> b, float ln_fb, int mode);

// Sum over first..last (both included) of |target - model| * weight, divided by
// (last - first); 0 when last - first <= 0. Frames beyond the arrays are not read.
float WeightedError(int first, int last, std::span<const float> target,
                    std::span<const float> model, std::span<const float> weight);

// Command signals for the table: acc_signal holds Aa from trunc(T1) to trunc(T2)
// (later commands overwrite), phr_signal holds Ap at trunc(T0), or at frame 0 when T0 < 0.
// Both arrays are cleared first.
void CommandSignals(std::span<const AccentCommand> accents, std::span<const PhraseCommand> phrases,
                    std::span<float> acc_signal, std::span<float> phr_signal);

// trunc(value) toward zero, limited to the range a frame index can usefully take, so that
// absurd command times (from a file) neither overflow nor loop for long. NaN gives 0.
long long TruncFrame(float value);

}  // namespace extract
