// Removal of accent commands that are too short or whose amplitude does not match their
// duration. Phrase commands are never removed here.
//
// The amplitude-duration index of a command is ln(duration in ms) / ln(amplitude in
// thousandths); commands outside [0.53, 1.43] are implausible. After a removal the same
// list position is examined again, as the next command has moved into it.
#pragma once

#include <span>
#include <vector>

#include "extract/model/run_state.h"

namespace extract {

// Removes accent command k; a bound of the removed command that its neighbour lacks is
// handed over (a fixed T1 to the next command, a fixed T2 to the previous one).
void DeleteAccent(std::vector<AccentCommand>& accents, int k);

// ln(10 (T2 - T1)) / ln(1000 |Aa|), computed in double and rounded to float.
float AccentIndex(float T1, float T2, float Aa);

// 1 when the command is to be removed: zero duration or amplitude, or an index outside
// [0.53, max_index] or not a number; 0 when it is kept. The refined mode uses 1.25.
int IndexTest(float T1, float T2, float Aa, float max_index = 1.43f);

// The upper index bound of the mode: 1.43, or 1.25 in the refined mode.
float MaxAccentIndex(const Run& run);

// Before the spline fit: removes commands of 5 frames or less and lists the rest.
void DeleteShortAccents(Run& run);
// Before the extracted fit: removes commands that fail the index test and lists the rest.
// The refined mode removes only those beyond 1.5 (or below the lower bound) here and judges
// the rest by the fit afterwards.
void PruneByIndex(Run& run);
// After the extracted fit: lists every command with its index, then removes those that
// fail the index test or are 5 frames or shorter; a command marked fit_kept (with an
// amplitude) passes the index test.
void PruneFinal(Run& run);

}  // namespace extract
