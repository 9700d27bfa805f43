#!/usr/bin/env python3
"""Converts a Praat Pitch text file into an f0_ascii contour.

One line per Pitch frame, "%f %f %f %f": the frequency of the first candidate (0 when
unvoiced), the voicing flag (1 when that frequency is not 0), the frame intensity times
10000 and the strength of the first candidate. Values pass through single precision.

Usage: pitch-to-f0ascii.py speech.Pitch [speech.f0_ascii]
"""
import os
import re
import struct
import sys
import tempfile


def f32(x):
    """x rounded to single precision."""
    return struct.unpack("f", struct.pack("f", x))[0]


def value_after_equals(line):
    """The number after the first '=' of a line, as a 32-bit float."""
    match = re.match(r"\s*([-+0-9.eE]+|nan|inf)", line.split("=", 1)[1])
    if not match:
        raise ValueError(f"no number in line: {line.strip()}")
    return f32(float(match.group(1)))


def convert(lines):
    out = []
    i = 0
    count = None
    while i < len(lines):
        if "nx = " in lines[i]:
            count = int(lines[i].split("nx = ", 1)[1].split()[0])
            break
        i += 1
    if count is None:
        return out
    for k in range(1, count + 1):
        headers = (f"frames [{k}]:", f"frame [{k}]:")
        while i < len(lines) and not any(h in lines[i] for h in headers):
            i += 1
        if i + 6 >= len(lines):
            break
        intensity = value_after_equals(lines[i + 1])
        frequency = value_after_equals(lines[i + 5])
        strength = value_after_equals(lines[i + 6])
        voiced = 1.0 if frequency != 0 else 0.0
        out.append("%f %f %f %f\n" % (frequency, voiced, f32(intensity * 10000.0),
                                      strength))
        i += 7
    return out


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    pitch_path = argv[1]
    if len(argv) == 3:
        out_path = argv[2]
    else:
        stem, dot, _ = pitch_path.rpartition(".")
        if not dot:
            sys.stderr.write(f"{pitch_path}: no extension to replace\n")
            return 1
        out_path = stem + ".f0_ascii"
    with open(pitch_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    out = convert(lines)
    folder = os.path.dirname(os.path.abspath(out_path))
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".f0_ascii.")
    try:
        with os.fdopen(fd, "w") as f:
            f.writelines(out)
        os.chmod(temp, 0o644)
        os.replace(temp, out_path)
    except BaseException:
        os.unlink(temp)
        raise
    print(f"{out_path}: {len(out)} frames")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
