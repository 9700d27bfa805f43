#!/usr/bin/env python3
"""Times the corpus road of conturon-batch on recordings made at bench time.

    python3 bench/corpus_road.py [--files 200] [--figures png] [--keep DIR]

Makes FILES espeak-ng utterances of 5-10 s (resampled by sox to 16 kHz), runs
conturon-batch over them with Praat's F0 (when installed), the refined extraction, the
outputs and a figure of each, once on all cores and once with -j 1, and prints both wall
times, the speed-up, and the time per recording-second of each step (F0, extraction with
its outputs, figure), from the run times in files.tsv of the run on one core.
"""

import argparse
import csv
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BATCH = os.path.join(HERE, "..", "scripts", "conturon-batch")
WORDS = ("the melody of speech rises and falls in its own way while every phrase starts "
         "high and ends low and the listener hears the accents on the words that matter "
         "most in a sentence about the weather in the north").split()


def make(folder, n):
    rng = random.Random(1)
    for i in range(n):
        raw = os.path.join(folder, "raw.wav")
        text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(14, 26)))
        subprocess.run(["espeak-ng", "-s", "160", "-p", str(rng.randint(30, 70)), "-w", raw,
                        text], check=True)
        out = os.path.join(folder, f"r{i:03d}.wav")
        subprocess.run(["sox", "-D", raw, "-r", "16000", "-b", "16", "-c", "1", out], check=True)
        os.unlink(raw)


def run(folder, out, jobs, figures):
    args = [sys.executable, BATCH, "--out", out, folder]
    if figures:
        args[2:2] = ["--figures", figures]
    if jobs:
        args[2:2] = ["-j", str(jobs)]
    start = time.monotonic()
    done = subprocess.run(args, stdout=subprocess.PIPE, text=True)
    wall = time.monotonic() - start
    print(done.stdout.splitlines()[-1] if done.stdout else "no output")
    with open(os.path.join(out, "files.tsv")) as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    return wall, rows


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--files", type=int, default=200)
    p.add_argument("--figures", default="png", help="pdf, svg, png, or none")
    p.add_argument("--keep", metavar="DIR", help="make the recordings in DIR and keep them")
    a = p.parse_args(argv)
    figures = None if a.figures == "none" else a.figures
    work = a.keep or tempfile.mkdtemp(prefix="corpus-road-")
    try:
        corpus = os.path.join(work, "corpus")
        if not os.path.isdir(corpus):
            os.makedirs(corpus)
            make(corpus, a.files)
        cores = os.cpu_count()
        results = {}
        for label, jobs in (("all cores", None), ("one core", 1)):
            out = os.path.join(work, "out-" + label.replace(" ", "-"))
            shutil.rmtree(out, ignore_errors=True)
            results[label] = run(corpus, out, jobs, figures)
        seconds = sum(float(r["duration_s"]) for r in results["one core"][1]
                      if r["duration_s"] != "-")
        print(f"recordings: {a.files}, {seconds:.0f} s of speech; cores: {cores}")
        for label, (wall, _) in results.items():
            print(f"{label:10s} {wall:7.2f} s")
        speedup = results["one core"][0] / results["all cores"][0]
        print(f"speed-up:  {speedup:7.2f} ({speedup / cores:.2f} x the cores)")
        print("per recording-second (one core):")
        # The extraction writes the TextGrid, table and PitchTier itself: its time holds
        # the outputs' (and that of the labels' tierconv).
        for step, label in (("f0", "f0"), ("extract", "extract + outputs"),
                            ("figure", "figure")):
            total = sum(float(r[step + "_s"]) for r in results["one core"][1]
                        if r[step + "_s"] != "-")
            print(f"  {label:18s} {1000 * total / seconds:7.2f} ms")
        with open("/proc/loadavg") as f:
            print(f"load average (1 min) at the end: {f.read().split()[0]}")
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
