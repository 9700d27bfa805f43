#!/usr/bin/python3
"""Designs the high-pass filter that splits a log-F0 contour into its accent part.

Conturon filters the smoothed log-F0 contour (one frame per 10 ms, so 100 frames/s) with
this FIR; the output is the high-frequency component that accent commands explain, and
the rest is the low-frequency component that phrase commands explain.

Design: window method. A low-pass with its cutoff at 1 Hz (501 taps, Kaiser window with
beta 6, scaled to a DC gain of exactly 1) is subtracted from a unit impulse at the centre
tap, so the high-pass is linear-phase (symmetric, odd length, delay 250 frames) and its
DC gain is zero: a constant contour gives a zero high-frequency component.

Magnitude response of the written coefficients:
    0.25 Hz  0.0001   (-80 dB)
    0.5  Hz  0.0002   (-74 dB)
    1    Hz  0.5002   (-6.0 dB: the cutoff of a window design is its half-gain point)
    2    Hz  1.0000   (0.0 dB)
    4    Hz  1.0000   (0.0 dB)
The transition runs from about 0.7 Hz (gain 0.02) to about 1.3 Hz (gain 0.98).

Usage: scripts/design_fir.py [OUTPUT]   (default extract/accent1Hz.fir)
The file holds a marker line "ORDER OF ZERO FACTOR", the number of taps, then one pair
of lines per tap: a label line and the coefficient.
"""
import os
import sys

import numpy as np
from scipy import signal

FRAME_RATE_HZ = 100.0
CUTOFF_HZ = 1.0
TAPS = 501          # odd: a type-I linear-phase FIR, the only type that can pass Nyquist
KAISER_BETA = 6.0   # sidelobes about -63 dB


def design():
    lowpass = signal.firwin(TAPS, CUTOFF_HZ, fs=FRAME_RATE_HZ, window=("kaiser", KAISER_BETA))
    lowpass /= lowpass.sum()
    highpass = -lowpass
    highpass[TAPS // 2] += 1.0
    return highpass


def response(h, freqs_hz):
    _, resp = signal.freqz(h, worN=np.asarray(freqs_hz), fs=FRAME_RATE_HZ)
    return np.abs(resp)


REPORT_HZ = [0.25, 0.5, 1.0, 2.0, 4.0]


def stored(h):
    """The coefficients as Conturon holds them: the written text read as 32-bit floats."""
    return np.array([float("%.10e" % c) for c in h], dtype=np.float32).astype(np.float64)


def write(h, path, gains):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("High-pass FIR for log-F0 contours at %g frames/s, cutoff %g Hz\n"
                % (FRAME_RATE_HZ, CUTOFF_HZ))
        f.write("Kaiser window, beta %g, %d taps, linear phase, zero DC gain\n"
                % (KAISER_BETA, TAPS))
        f.write("Gain: %s\n" % ", ".join("%g Hz %.4f" % fg for fg in zip(REPORT_HZ, gains)))
        f.write("Written by scripts/design_fir.py\n")
        f.write("ORDER OF ZERO FACTOR\n%d\n" % len(h))
        for i, c in enumerate(h):
            f.write("ZERO FACTOR %d\n%.10e\n" % (i, c))
    os.replace(tmp, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "extract",
                                                              "accent1Hz.fir")
    h = design()
    gains = response(stored(h), REPORT_HZ)
    write(h, path, gains)
    for f, g in zip(REPORT_HZ, gains):
        print("%5.2f Hz  %.4f  (%.1f dB)" % (f, g, 20 * np.log10(max(g, 1e-12))))
    print("DC gain %.3g, taps %d, written to %s" % (stored(h).sum(), len(h), path))


if __name__ == "__main__":
    main()
