// The refined mode's last step: a joint least-squares fit of the base frequency and every
// command amplitude, with the command times as the coordinate searches left them.
//
// With the times fixed the model ln Fb + sum Ap Gp + sum Aa Ga is linear in ln Fb, the Ap
// and the Aa, so their best values solve a weighted least-squares problem exactly, where
// the coordinate searches move one of them at a time and stop short when the base and
// the phrase amplitudes trade against each other. The frames are the voiced ones of the
// analysed stretch, less kVoicingEdgeFrames (stages/voiced_frames.h) at each edge of a voiced
// stretch (the tracker's values there are often off); the weights are Huber's, so that a few octave
// errors do not pull the amplitudes.
#pragma once

#include "extract/model/run_state.h"

namespace extract {

// The spread of a pitch tracker's smoothing of the contour it tracks: a Gaussian of this
// standard deviation (frames) over the melody, as its analysis window (some 40 ms) and a
// light smoothing of its track leave it.
inline constexpr double kTrackerSmoothingFrames = 2.5;

// Sets run.ln_fb (not in fixed mode), the Ap and the Aa of the run's lists to the weighted
// least-squares fit against run.lf0 of the model, smoothed by a Gaussian of standard
// deviation smoothing_frames when that is above 0, every amplitude kept on the side its command
// acts on (Ap >= 0; Aa >= 0 for rises, <= 0 for falls); refreshes run.phr_comp and run.acc_comp.
// Leaves the run as it is when fewer voiced frames than amplitudes are there. Returns the
// sum of squared residuals over the frames used, after the fit.
double PolishAmplitudes(Run& run, double smoothing_frames = 0.0);

// The last step of the refined mode. A pitch tracker smooths the melody it follows: peaks
// come out lower and dips filled, which the amplitudes follow and the base rises with. The
// amplitudes and the base fitted to the model as the tracker smooths it
// (kTrackerSmoothingFrames) are the melody's; they replace those of the plain polish when
// that model fits the contour better, which a contour not tracked from a signal does not.
void PolishThroughTracker(Run& run);

// The refined mode's final pruning (stages/pruning.h). The last polish may take the index
// of an accent out of bounds; the pruning then deletes it with nothing refitted, and the
// model loses what the accent held. The amplitudes left are polished again (as
// PolishThroughTracker) after each pruning that deletes a command, at most kMaxFinalRounds
// times, the pruning having the last word.
inline constexpr int kMaxFinalRounds = 4;
void PruneFinalAndPolish(Run& run);

}  // namespace extract
