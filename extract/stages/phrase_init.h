// Initial phrase commands and the base frequency, placed on the low-frequency component.
//
// Stages, in run order:
//   1. PhraseMinimumAt, inside the minimum scan of ScanMinima (accent_init.h): a command
//      1/alpha before the onset of the voiced stretch, then one at every strict minimum of
//      lfc at least 1/alpha after the previous command and before n_f0_stop;
//      AddDefaultPhrase when the scan found none;
//   2. DetermineBaseFrequency: ln Fb given, or the lowest lfc of the analysed stretch;
//      lfc becomes the target of the phrase component;
//   3. LogPhraseAmplitudes: an amplitude estimate that only goes to the log;
//   4. PlacePhrasesAtPauses: commands move next to the pauses, every Ap becomes 0.1;
//   5. RespacePhrases: the commands between pause-anchored commands are spread evenly.
// Every command made here has alpha = alpha_f and T0e = n_frames - 1.
#pragma once

#include <span>
#include <vector>

#include "extract/model/run_state.h"

namespace extract {

// A pause that begins less than this many frames after a command draws it (0.75 s).
inline constexpr float kPauseReachFrames = 75.0f;

// A new phrase command of the run at T0 (frames).
PhraseCommand NewPhraseCommand(const Run& run, float T0);

// The phrase part of the minimum scan at frame k; needs d_lfc up to k.
void PhraseMinimumAt(Run& run, int k);

// Appends a command at n_f0_start - tp_frames when run.phrases is empty.
void AddDefaultPhrase(Run& run);

// Sets run.ln_fb (ln Fb in fixed mode, else the smallest lfc from n_f0_start to
// n_f0_stop), logs "fmin %f\n" with Fb in Hz and subtracts ln_fb from every lfc value.
void DetermineBaseFrequency(Run& run);

// Estimates each command's amplitude but the last's from the largest lfc before the next
// command, net of the earlier commands' responses; logs "Ap %f %f %f %i\n" per command.
// Leaves the estimates in Ap (PlacePhrasesAtPauses overwrites them).
void LogPhraseAmplitudes(Run& run);

// A command inside a pause moves 1/alpha before the pause end; a pause beginning less
// than 75 frames after a command draws that command (or the next one, when the next lies
// before the pause end) to 1/alpha before its end. Moved commands carry the pause end in
// pauseEnd. Every Ap becomes 0.1 (0 in the earlier build).
void PlacePhrasesAtPauses(std::span<const Pause> pauses, std::vector<PhraseCommand>& phrases,
                          const BuildVariant& variant = StartVariant());

// Spreads the commands after each pause-anchored command evenly up to the next anchored
// command, or, after the last one, up to one step before n_f0_stop.
void RespacePhrases(std::vector<PhraseCommand>& phrases, int n_f0_stop);

}  // namespace extract
