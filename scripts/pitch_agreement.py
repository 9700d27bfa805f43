#!/usr/bin/env python3
"""Agreement of an f0_ascii contour (line k at k x 10 ms) with a Praat Pitch text file.

Usage: pitch_agreement.py recording.Pitch contour.f0_ascii

Each Pitch frame (at x1 + i dx) is matched with the f0_ascii line nearest in time.
Prints the voicing decision error (frames whose voiced/unvoiced decisions differ, over
all matched frames) and the gross pitch error (frames voiced in both whose F0 differs by
more than 20 %, over the frames voiced in both).
"""
import re
import sys


def read_pitch(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    x1 = float(re.search(r"^x1 = (\S+)", text, re.M).group(1))
    dx = float(re.search(r"^dx = (\S+)", text, re.M).group(1))
    freqs = []
    # The first candidate of each frame is the chosen one (frequency 0: unvoiced).
    for block in re.split(r"\n\s*frames? \[\d+\]:", text)[1:]:
        m = re.search(r"candidates \[1\]:\s*\n\s*frequency = (\S+)", block)
        freqs.append(float(m.group(1)) if m else 0.0)
    return x1, dx, freqs


def read_f0_ascii(path):
    with open(path) as f:
        return [float(line.split()[0]) for line in f if line.strip()]


def agreement(pitch_path, f0_path):
    x1, dx, ref = read_pitch(pitch_path)
    ours = read_f0_ascii(f0_path)
    frames = decision_errors = both = gross = 0
    for i, f_ref in enumerate(ref):
        k = round((x1 + i * dx) / 0.01)
        if k >= len(ours):
            continue
        f = ours[k]
        frames += 1
        if (f > 0) != (f_ref > 0):
            decision_errors += 1
        elif f > 0:
            both += 1
            if abs(f - f_ref) > 0.2 * f_ref:
                gross += 1
    return frames, decision_errors, both, gross


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    frames, vde, both, gpe = agreement(sys.argv[1], sys.argv[2])
    print(f"frames compared: {frames}")
    print(f"voicing decision error: {100.0 * vde / max(frames, 1):.2f} % ({vde} frames)")
    print(f"gross pitch error: {100.0 * gpe / max(both, 1):.2f} % ({gpe} of {both} voiced in both)")


if __name__ == "__main__":
    main()
