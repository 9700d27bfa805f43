#!/usr/bin/python3
"""Compares Conturon with the straightforward trial computation on many contours.

    bench/agreement.py [--program build/extract/Conturon]
                       [--reference build/bench/Conturon-reference] [-j 6]

Makes synthetic contours with scripts/synth_contour.py --random (3-40 s, four seeds each;
15 s with 1 % noise; 10 s with 30 % falls; 40, 60 and 80 s, three seeds each), adds the
speech and agreement contours of tests/data/extract and examples/speech.f0_ascii, runs both
programs on each (entry 0, exit 4, error 0.0001, auto Fb, alpha 2) and prints the contours
whose PAC files differ, with both final errors, then how many PAC files are the same and
the largest difference of the final errors. Exit status 1 when fewer than 90 % of the PAC
files are the same or a final error differs by 1 % or more.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FINAL_LINE = re.compile(r"^\*+total_delta (\S+) = (\S+)$", re.M)


def contours(folder):
    """Writes the synthetic contours into folder; returns every contour's path."""
    synth = os.path.join(ROOT, "scripts/synth_contour.py")
    specs = [("r%gs%d" % (d, s), ["--random", str(d), "--seed", str(s)])
             for d in (3, 5, 8, 12, 20, 30, 40) for s in (101, 102, 103, 104)]
    specs += [("n15s%d" % s, ["--random", "15", "--seed", str(s), "--noise", "0.01"])
              for s in range(201, 207)]
    specs += [("f10s%d" % s, ["--random", "10", "--seed", str(s), "--falls", "0.3"])
              for s in range(301, 305)]
    specs += [("L%ds%d" % (d, s), ["--random", str(d), "--seed", str(s)])
              for d in (40, 60, 80) for s in (11, 12, 13)]
    for name, args in specs:
        subprocess.run([sys.executable, synth, os.path.join(folder, name)] + args, check=True,
                       stdout=subprocess.DEVNULL)
    paths = sorted(glob.glob(os.path.join(folder, "*.f0_ascii")))
    data = os.path.join(ROOT, "tests/data/extract")
    for pattern in ("speech/*.f0_ascii", "agreement/*.f0_ascii"):
        paths += sorted(glob.glob(os.path.join(data, pattern)))
    return paths + [os.path.join(ROOT, "examples/speech.f0_ascii")]


def run(program, contour):
    """PAC text and final error of one full run in a private folder."""
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(contour, os.path.join(work, "u.f0_ascii"))
        shutil.copy(os.path.join(ROOT, "extract/accent1Hz.fir"), work)
        out = subprocess.run([program, "u.f0_ascii", "0", "4", "0.0001", "auto", "2"],
                             cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                             text=True).stdout
        finals = FINAL_LINE.findall(out)
        with open(os.path.join(work, "u.PAC")) as f:
            return f.read(), float(finals[-1][0]) if finals else float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(ROOT, "build/extract/Conturon"))
    ap.add_argument("--reference", default=os.path.join(ROOT, "build/bench/Conturon-reference"))
    ap.add_argument("-j", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()
    args.program, args.reference = os.path.abspath(args.program), os.path.abspath(args.reference)
    with tempfile.TemporaryDirectory() as folder:
        paths = contours(folder)
        with ThreadPoolExecutor(args.j) as pool:
            ours = list(pool.map(lambda p: run(args.program, p), paths))
            theirs = list(pool.map(lambda p: run(args.reference, p), paths))
    same, worst = 0, 0.0
    for path, (pac, final), (ref_pac, ref_final) in zip(paths, ours, theirs):
        difference = abs(final - ref_final) / ref_final
        worst = max(worst, difference)
        if pac == ref_pac:
            same += 1
        else:
            print("%-28s differs: final error %.6f, straightforward %.6f" % (
                os.path.basename(path), final, ref_final))
    print("%d of %d PAC files the same; final errors within %.3f %%" % (
        same, len(paths), 100.0 * worst))
    return 0 if same * 10 >= len(paths) * 9 and worst < 0.01 else 1


if __name__ == "__main__":
    sys.exit(main())
