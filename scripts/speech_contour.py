#!/usr/bin/python3
"""Makes a speech recording with espeak-ng and its f0_ascii contour with Praat.

    speech_contour.py OUT "text to speak" [--voice en-us] [--rate 140] [--pitch 50]

writes OUT.wav (espeak-ng), OUT.Pitch (Praat: To Pitch 0.01 80 400, Smooth 10) and
OUT.f0_ascii (converted by wav2f0 of build/). scripts/make-example.sh makes
the bundled example the same way.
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
CONVERTER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build",
                         "wav2f0", "wav2f0")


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
    subprocess.run([CONVERTER, pitch, f0], check=True, stdout=subprocess.DEVNULL)
    print(f0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
