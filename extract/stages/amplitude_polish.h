// The refined mode's last step: a joint least-squares fit of the base frequency and every
// command amplitude, with the command times as the coordinate searches left them.
//
// With the times fixed the model ln Fb + sum Ap Gp + sum Aa Ga is linear in ln Fb, the Ap
// and the Aa, so their best values solve a weighted least-squares problem exactly, where
// the coordinate searches move one of them at a time and stop short when the base and
// the phrase amplitudes trade against each other. The frames are the voiced ones of the
// analysed stretch, less kPolishEdgeFrames at each edge of a voiced stretch (the tracker's
// values there are often off); the weights are Huber's, so that a few octave errors do
// not pull the amplitudes.
#pragma once

#include "extract/model/run_state.h"

namespace extract {

inline constexpr int kPolishEdgeFrames = 2;

// Sets run.ln_fb (not in fixed mode), the Ap and the Aa of the run's lists to the weighted
// least-squares fit against run.lf0, every amplitude kept on the side its command acts on
// (Ap >= 0; Aa >= 0 for rises, <= 0 for falls); refreshes run.phr_comp and run.acc_comp.
// Leaves the run as it is when fewer voiced frames than amplitudes are there. Returns the
// sum of squared residuals over the frames used, after the fit.
double PolishAmplitudes(Run& run);

}  // namespace extract
