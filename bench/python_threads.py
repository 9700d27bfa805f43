#!/usr/bin/python3
"""Thread pool against a loop: pitchwright.extract over 40 synthetic contours.

Makes 40 random contours of 4-20 s with scripts/synth_contour.py (30 % falls), extracts
them in a loop and with a thread pool of 8 (the extraction runs without the GIL) in each
mode, checks that both give the same PAC texts and prints the wall times and the speed-up.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_threads.py [--mode contura]
"""

import argparse
import concurrent.futures
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import pitchwright as pw

ROOT = pathlib.Path(__file__).resolve().parents[1]


def make_contours(folder, count):
    paths = []
    for i in range(count):
        out = folder / f"c{i:02d}"
        seconds = 4 + (i * 7) % 17
        subprocess.run([sys.executable, str(ROOT / "scripts/synth_contour.py"), str(out),
                        "--random", str(seconds), "--seed", str(i + 1), "--falls", "0.3"],
                       check=True, stdout=subprocess.DEVNULL)
        paths.append(out.with_suffix(".f0_ascii"))
    return [pw.read_f0_ascii(p) for p in paths]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mode", default="all",
                        choices=["all", "default", "refined", "contura"])
    parser.add_argument("--count", type=int, default=40)
    parser.add_argument("--threads", type=int, default=8)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        contours = make_contours(pathlib.Path(tmp), args.count)
    modes = ["default", "refined", "contura"] if args.mode == "all" else [args.mode]
    print(f"{args.count} contours of {sum(len(c) for c in contours) / 100:.0f} s, "
          f"{os.cpu_count()} CPUs, load {os.getloadavg()[0]:.1f}")
    print(f"{'mode':8} {'loop s':>8} {str(args.threads) + ' threads s':>11} {'speed-up':>9}  results")
    all_same = True
    for mode in modes:
        def run(c):
            return pw.extract(c, mode=mode).pac_text

        start = time.perf_counter()
        loop = [run(c) for c in contours]
        loop_s = time.perf_counter() - start
        with concurrent.futures.ThreadPoolExecutor(args.threads) as pool:
            start = time.perf_counter()
            threaded = list(pool.map(run, contours))
            pool_s = time.perf_counter() - start
        same = threaded == loop
        all_same = all_same and same
        print(f"{mode:8} {loop_s:8.3f} {pool_s:11.3f} {loop_s / pool_s:9.2f}  "
              f"{'same' if same else 'DIFFER'}")
    return 0 if all_same else 1


if __name__ == "__main__":
    sys.exit(main())
