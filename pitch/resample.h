// Sampling-rate conversion of a whole signal, for analysing every recording at one rate.
#pragma once

#include <span>
#include <vector>

namespace pitch {

// `signal` at `fromHz` converted to `toHz` (libsoxr, high quality, linear phase, its
// delay removed): round(size x toHz / fromHz) samples, sample i at time i / toHz as
// sample i of the input is at i / fromHz. A copy when the rates are equal; empty when a
// rate is not positive or the conversion fails.
std::vector<double> Resample(std::span<const double> signal, double fromHz, double toHz);

}  // namespace pitch
