// The refined extraction mode (`Conturon --refined`) and Contura's negative accent commands.
//
// The refined mode changes four things of the default pipeline; three of them are small
// hooks in their stages (the first phrase command's search bound in SearchT0, the upper
// index bounds of the prunings), the others live here:
//   1. RefinedBaseFrequency: in auto mode ln Fb is a low percentile of the voiced lf0
//      values instead of the minimum of lfc, which the high-pass leaves too low;
//   2. RefinedPostFit, between the fit to the extracted contour and the final pruning:
//      (a) weak phrase commands go, (b) long accents split where two fit better (a
//      split fall of Contura's moves the inner ends of its parts apart where that fits better),
//      (c) accents are added where the contour stays above the model (and, for Contura,
//      negative ones where it stays below), (d) commands are removed while an
//      information criterion favours the smaller set (then accents are added where the
//      contour stays above the model within the reach of those removed, and (d) again),
//      (f) accents beyond the index bound stay only where a refit without them, with
//      accents added where the contour then stays above the model, fits clearly worse
//      (marked fit_kept for the final pruning), (j) without negative accents, accent ends in
//      long pauses move back to the voicing when the criterion allows, (e) the final pruning,
//      (i) without negative accents, accents whose interval holds no frame the criteria count
//      go (stages/accent_evidence.h), (a) again and a last fit, (g) the joint least-squares
//      fit of ln Fb and the amplitudes (stages/amplitude_polish.h); after step 2 the driver
//      fits them once more through the tracker's smoothing where that fits better
//      (PolishThroughTracker).
//      Every change is followed by a "refit": the extracted fit again. Phrase commands go in (a)
//      when weak, when their response peaks beyond the analysed stretch or when they meet
//      the one before (they are joined); after the onset search, weak ones without a
//      voicing onset go too.
//   3. Contura also reads the contour from the level it dwells at (ln Fb and the phrase
//      amplitudes fitted with a redescending weight, phrase commands at voicing onsets
//      only), with rises above that level and falls below; that reading goes through
//      step 2 too, drops its weak falls, and replaces the first when the information
//      criterion favours it clearly. Both readings hold the first phrase command in the
//      onset lead window before the first voiced frame. On the reading kept, an accent
//      whose command holds no voiced frame (its tail alone meets the contour) goes when a
//      local refit without it leaves the criterion no worse than its penalty.
// Before the extraction the refined mode (Contura too) takes short voiced runs the tracker
// followed an octave off as unvoiced (stages/octave_jumps.h).
// The voiced error of the criteria is the sum of squared differences between lf0 and the
// model over the voiced frames of the analysed stretch, in double precision.
#pragma once

#include <string>
#include <vector>

#include "extract/model/run_state.h"

namespace extract {

// Lead of a phrase command before the voicing onset it starts, in units of 1 / alpha: the
// refined mode keeps a command placed at an onset within [min, max] before it.
inline constexpr float kMinOnsetLead = 0.3f;
inline constexpr float kUsualOnsetLead = 0.55f;
inline constexpr float kMaxOnsetLead = 0.8f;

// The information criterion's penalty for an accent command, in units of ln N, and the
// time constant (per frame, 20/s) of the accents the refined mode adds.
inline constexpr double kAccentPenalty = 6.0;
inline constexpr float kAddedAccentBeta = 0.2f;

// Percentile of the voiced lf0 values used as ln Fb: 3rd in the refined mode, 10th with
// negative accent commands (falls pull the lowest values below the base).
double BaseFrequencyPercentile(const Run& run);

// Base frequency of the refined mode: in auto mode the percentile above of lf0[k],
// k = n_f0_start..n_f0_stop, over the frames with a non-zero voicing flag and a real log
// value; without such frames, and in fixed mode, that of DetermineBaseFrequency. Logs
// "fmin %f\n" and subtracts ln_fb from lfc as DetermineBaseFrequency does.
void RefinedBaseFrequency(Run& run);

// The voiced error of the model of the given lists against run.lf0, and in n the number
// of frames it sums over.
double VoicedError(const Run& run, const std::vector<PhraseCommand>& phrases,
                   const std::vector<AccentCommand>& accents, int& n);

// Accents for the stretches where the residual lf0_spline - model stays on one side
// (sign +1: above, -1: below) outside the pauses: a stretch starts beyond 0.05, goes on
// beyond 0.025 and needs at least min_frames frames. Returns them in time order, before
// clipping to the existing commands.
std::vector<AccentCommand> ResidualAccents(const Run& run, int sign, int min_frames,
                                           float start = 0.05f);

// Inserts a in T1 order, clipped to its neighbours; false (not inserted) when it is then
// 5 frames or shorter.
bool InsertAccent(std::vector<AccentCommand>& accents, AccentCommand a);

// Steps (a) to (e) above, on the run's lists; leaves the components of the final lists.
void RefinedPostFit(Run& run);

}  // namespace extract
