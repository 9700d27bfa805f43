// Initial accent commands, placed on the high-frequency component hfc.
//
// Stages, in run order:
//   1. ScanMinima: one pass over the frames that forms d_hfc and d_lfc, opens an accent
//      command at every strict minimum of hfc (these only fix the level of hfc, see
//      ShiftByOnsetMean) and places phrase commands at minima of lfc;
//   2. BuildHfcSegments cuts hfc into rising and falling stretches;
//   3. DerivativeCriterion opens a command on each long enough rise and closes it on the
//      next long enough fall that ends in a strict minimum;
//   4. ConstrainToPauses fits the commands to the pauses and sets their T1/T2 bounds;
//   5. once ln Fb is known: EstimateAccentAmplitudes, AdjustAccentEnds and
//      DropShortAccents.
// Every command made here has pol +1 and beta 0.2 per frame (20/s).
#pragma once

#include <cstdio>
#include <span>
#include <vector>

#include "extract/model/run_state.h"
#include "extract/stages/minima.h"

namespace extract {

inline constexpr float kAccentBeta = 0.2f;     // per frame
inline constexpr int kAccentMinimumHalf = 15;  // frames on each side of an hfc minimum

// The scan over k = 0 .. n_f0_stop: d_hfc and d_lfc (0 where the next frame is beyond
// the contour), the minimum-criterion accent commands in run.accents with their console
// and log lines, and the phrase commands at lfc minima in run.phrases (see
// phrase_init.h), including the default phrase command when none was found.
void ScanMinima(Run& run);

// Cuts hfc into monotonic stretches from n_f0_start, using d_hfc; the stretch still open
// at n_f0_stop is dropped.
std::vector<HfcSegment> BuildHfcSegments(std::span<const float> d_hfc, int n_f0_start,
                                         int n_f0_stop);

// Accent commands from the segments: a rise of more than 5 frames opens a command 5
// frames before its steepest frame (20 frames before the first segment's start); a fall
// of more than 5 frames ending in a strict hfc minimum closes it 5 frames before the
// fall's steepest frame (the earlier build: see BuildVariant). Replaces run.accents and logs the
// list with onset_mean as "offset".
void DerivativeCriterion(Run& run, float onset_mean);

// Fits the commands to the pauses: no command begins or ends inside a pause or spans
// one, commands inside a pause are removed ("deleting command %i remaining!\n"), and the
// first, the last and the neighbours of a pause get T1min/T2max bounds.
void ConstrainToPauses(std::span<const Pause> pauses, std::vector<AccentCommand>& accents,
                       const RunIo& io, const BuildVariant& variant = StartVariant());

// Aa = 10/9 of the largest hfc value from trunc(T1) to trunc(T2) - 1 (the smallest for
// pol -1), times 1.4 for commands shorter than 40 frames. Frames outside hfc are skipped.
void EstimateAccentAmplitudes(std::span<const float> hfc, int n_frames,
                              std::vector<AccentCommand>& accents);

// Moves each offset 2 frames earlier (not before its onset) unless it lies exactly at the
// start of a pause ("Command end at pause, %f\n" in the log).
void AdjustAccentEnds(std::span<const Pause> pauses, std::vector<AccentCommand>& accents,
                      const RunIo& io);

// Deletes commands of 5 frames or less (DeleteAccent); a deleted command with free ends
// leaves its middle as the new end of the previous and the new onset of the next command.
// Logs each command examined and each deletion.
void DropShortAccents(std::vector<AccentCommand>& accents, const RunIo& io,
                      const BuildVariant& variant = StartVariant());

// Logs "%i T1 %f T2 %f pol %i lock %i %i\n" per command (the earlier build does so after
// the pause constraints).
void LogAccentLocks(std::span<const AccentCommand> accents, const RunIo& io);

}  // namespace extract
