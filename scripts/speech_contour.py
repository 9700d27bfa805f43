#!/usr/bin/python3
"""Makes a speech recording with espeak-ng and its f0_ascii contour with Praat.

    speech_contour.py OUT "text to speak" [--voice en-us] [--rate 140] [--pitch 50]

writes OUT.wav (espeak-ng), OUT.Pitch (Praat: To Pitch 0.01 80 400, Smooth 10) and
OUT.f0_ascii: one line "F0 voicing intensity*10000 strength" per 10 ms frame, frame k at
k * 0.01 s (frames before Praat's first frame are unvoiced), from the first candidate of
each Pitch frame.
"""
import argparse
import os
import subprocess
import sys
import tempfile

PRAAT_SCRIPT = """form Pitch
  sentence In x.wav
  sentence Out x.Pitch
endform
Read from file... 'in$'
To Pitch... 0.010000 80 400
Smooth... 10
Write to text file... 'out$'
"""
UNVOICED_LINE = "0.000000 0.000000 0.000000 0.400000\n"


def read_pitch(path):
    """Returns (x1, frames) with frames a list of (intensity, frequency, strength)."""
    frames = []
    x1 = 0.0
    intensity = 0.0
    in_first_candidate = False
    frequency = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            s = line.strip()
            if s.startswith("x1 = "):
                x1 = float(s.split("=")[1])
            elif s.startswith("frames [") and s != "frames []:":
                frequency = None
            elif s.startswith("intensity = "):
                intensity = float(s.split("=")[1])
            elif s == "candidates [1]:":
                in_first_candidate = True
            elif s.startswith("candidates ["):
                in_first_candidate = False
            elif in_first_candidate and s.startswith("frequency = "):
                frequency = float(s.split("=")[1])
            elif in_first_candidate and s.startswith("strength = "):
                frames.append((intensity, frequency or 0.0, float(s.split("=")[1])))
                in_first_candidate = False
    return x1, frames


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out")
    ap.add_argument("text")
    ap.add_argument("--voice", default="en-us")
    ap.add_argument("--rate", default="140")
    ap.add_argument("--pitch", default="50")
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    wav, pitch, f0 = out + ".wav", out + ".Pitch", out + ".f0_ascii"
    subprocess.run(["espeak-ng", "-v", args.voice, "-s", args.rate, "-p", args.pitch, "-w", wav,
                    args.text], check=True)
    with tempfile.NamedTemporaryFile("w", suffix=".praat", delete=False) as s:
        s.write(PRAAT_SCRIPT)
    try:
        subprocess.run(["praat", "--no-pref-files", "--run", s.name, wav, pitch], check=True)
    finally:
        os.unlink(s.name)
    x1, frames = read_pitch(pitch)
    lead = max(0, round(x1 / 0.01))
    with open(f0 + ".tmp", "w") as f:
        f.write(UNVOICED_LINE * lead)
        for intensity, frequency, strength in frames:
            voiced = 1.0 if frequency > 0 else 0.0
            f.write("%f %f %f %f\n" % (frequency, voiced, intensity * 10000.0, strength))
    os.replace(f0 + ".tmp", f0)
    print("%s: %d frames" % (f0, lead + len(frames)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
