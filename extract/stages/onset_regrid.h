// The refined mode's search for the first phrase command and the accent at the first
// voicing onset together.
//
// At the first onset the phrase command's lead and the first accent trade off: a command
// placed late (or early) with a long accent over the onset follows the first frames about
// as well as the true pair, and the coordinate searches, moving one time at a time, stay
// there. With the times fixed the model is linear in Ap and Aa, so a grid over the lead
// (the onset lead window) and the accent's T1 and T2, each with both amplitudes solved by
// least squares against the residual of the other commands, finds the pair that fits best.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "extract/model/run_state.h"

namespace extract {

struct FirstOnsetPair {
  PhraseCommand phrase;      // the first phrase command, T0 and Ap as found
  AccentCommand accent;      // the accent at the onset, T1, T2 and Aa as found
  std::size_t accent_index;  // its place in run.accents (where it goes, when added)
  bool added;                // the accent is new
  double error;              // the voiced error with both, the other commands as they are
  double current;            // the voiced error with the pair as it stands
};

// The best pair of the grid for the run's first phrase command and its first accent that
// starts within reach of the first voiced frame, when it fits clearly better than the pair
// as it stands; nullopt otherwise (no such accent, too few frames, no gain). The accent
// keeps the side it acts on (rises only without negative accents) and stays clear of the
// next one. With added, the accent is a new one between those there (a rise, or either
// sign with negative accents), and it must lower the voiced error by more than the
// refined mode's criterion charges for an accent.
std::optional<FirstOnsetPair> RegridFirstOnset(const Run& run, bool added = false);

// Each accent's span on a grid (T1 and T2 a few frames either way, Aa solved against the
// residual of the others, the side it acts on kept, clear of its neighbours), one accent
// after the other in time order, each seeing the ones before as changed: a span goes in
// when it fits clearly better over the accent's reach. accents receives the list; true
// when a span changed.
bool RegridAccentSpans(const Run& run, std::vector<AccentCommand>& accents);

}  // namespace extract
