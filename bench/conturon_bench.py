#!/usr/bin/python3
"""Times full Conturon runs on synthetic contours of several lengths.

    bench/conturon_bench.py --modes [--contour FILE] --durations 3 60 600 3600

times the three extraction modes instead (default, --refined, Contura), on synthetic
contours or on the first seconds of FILE.

    bench/conturon_bench.py [--durations 3 8 20 40 80] [--repeat 3] [--seeds 3]
                            [--program PATH ...]

For each length, --seeds contours are composed from known random commands
(scripts/synth_contour.py --random, seeds --seed, --seed + 1, ...), and each program runs
on each contour with entry 0, exit 4, error 0.0001, auto Fb and alpha 2 in a folder of
its own. Runs go in --repeat rounds over all programs and contours, so that a slow spell of
the machine does not meet every run of one pair; short runs repeat until --min-time
seconds in all. Printed per program and contour: the best wall time of a run, the number
of refinement passes (the pass lines of the four fits), the time per pass, the final
error, whether the PAC file is the one of its partner (a reference program beside the
program before it) and the peak memory (measured by GNU time). Then, per program,
time(longest) / time(second length; of two lengths, the first), e.g. 80 s over 8 s, from the sums over the contours
of each length, and the same per refinement pass (a contour's number of passes depends on
its commands). Programs default to build/extract/Conturon, build/bench/Conturon-reference
(the straightforward trial computation of the refinement) and, when present, the same
pair of the earlier build.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PASS_LINE = re.compile(r"total_delta .*\((weighted )?log f0\)")
FINAL_LINE = re.compile(r"^\*+total_delta (\S+) = (\S+)$")


TIME = "/usr/bin/time"


def label(program):
    """The program relative to the build folder, with its options."""
    path, *options = program.split()
    return " ".join([os.path.relpath(path, os.path.join(ROOT, "build"))] + options)


def run_once(program, workdir):
    """One run: status, wall time, passes, final error and peak memory in MB (None without
    GNU time, which measures it in a small process of its own). program is the path of the
    program, optionally followed by its options ("path --refined")."""
    command = program.split() + ["bench.f0_ascii", "0", "4", "0.0001", "auto", "2"]
    peak_file = os.path.join(workdir, "peak.txt")
    if os.path.exists(TIME):
        command = [TIME, "-f", "%M", "-o", peak_file] + command
    start = time.perf_counter()
    proc = subprocess.run(command, cwd=workdir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    elapsed = time.perf_counter() - start
    peak_mb = None
    if os.path.exists(peak_file):
        with open(peak_file) as f:
            peak_mb = int(f.read().split()[-1]) / 1024.0
        os.remove(peak_file)
    lines = proc.stdout.splitlines()
    passes = sum(1 for line in lines if PASS_LINE.search(line))
    final = None
    for line in lines:
        m = FINAL_LINE.match(line)
        if m:
            final = float(m.group(1))
    return proc.returncode, elapsed, passes, final, peak_mb


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--durations", type=float, nargs="+", default=[3, 8, 20, 40, 80])
    ap.add_argument("--repeat", type=int, default=3,
                    help="rounds over all programs and contours; short runs repeat more")
    ap.add_argument("--min-time", type=float, default=0.5,
                    help="short runs repeat until their times add up to this many seconds")
    ap.add_argument("--seed", type=int, default=11)
    ap.add_argument("--seeds", type=int, default=3,
                    help="contours per length, of seeds --seed, --seed + 1, ...")
    ap.add_argument("--program", action="append",
                    help="path of a program, optionally with options: 'PATH --refined'")
    ap.add_argument("--modes", action="store_true",
                    help="the three extraction modes (Conturon, Conturon --refined, Contura) "
                    "instead of the program pairs")
    ap.add_argument("--contour",
                    help="the first LENGTH seconds of this f0_ascii file instead of synthetic "
                    "contours (one per length)")
    args = ap.parse_args()
    defaults = [os.path.join(ROOT, "build", p) for p in (
        "extract/Conturon", "bench/Conturon-reference", "extract/Conturon-earlier",
        "bench/Conturon-earlier-reference")]
    programs = [os.path.abspath(p.split()[0]) + "".join(" " + o for o in p.split()[1:])
                for p in args.program] if args.program else [
        p for p in defaults if os.path.exists(p)]
    if args.modes:
        extract_dir = os.path.join(ROOT, "build", "extract")
        programs = [os.path.join(extract_dir, "Conturon"),
                    os.path.join(extract_dir, "Conturon") + " --refined",
                    os.path.join(extract_dir, "Contura")]
    if args.contour:
        args.seeds = 1
    fir = os.path.join(ROOT, "extract/accent1Hz.fir")
    synth = os.path.join(ROOT, "scripts/synth_contour.py")
    print("%-28s %8s %5s %8s %10s %8s %12s %10s %9s %8s" % (
        "program", "length_s", "seed", "frames", "run_s", "passes", "per_pass_ms", "final_err",
        "same_pac", "peak_MB"))
    status = 0
    with tempfile.TemporaryDirectory() as tmp:
        # Every contour in a folder of its own, made first.
        contours = []
        for seconds in args.durations:
            for seed in range(args.seed, args.seed + args.seeds):
                folder = os.path.join(tmp, "%g-%d" % (seconds, seed))
                os.mkdir(folder)
                shutil.copy(fir, folder)
                if args.contour:
                    with open(args.contour) as f:
                        lines = f.readlines()[:int(round(seconds * 100))]
                    with open(os.path.join(folder, "bench.f0_ascii"), "w") as f:
                        f.writelines(lines)
                else:
                    subprocess.run([sys.executable, synth, os.path.join(folder, "bench"),
                                    "--random", str(seconds), "--seed", str(seed)], check=True,
                                   stdout=subprocess.DEVNULL)
                with open(os.path.join(folder, "bench.f0_ascii")) as f:
                    n_frames = sum(1 for _ in f)
                contours.append((seconds, seed, n_frames, folder))
        # Rounds over all programs and contours, so that a slow spell of the machine does
        # not meet all runs of one of them; the best run of each counts.
        best, pacs = {}, {}
        for round_ in range(args.repeat):
            print("round %d of %d" % (round_ + 1, args.repeat), file=sys.stderr, flush=True)
            for seconds, seed, _, folder in contours:
                for program in programs:
                    spent, runs = 0.0, 0
                    while runs < 1 or (spent < args.min_time / args.repeat and runs < 30):
                        rc, elapsed, passes, final, peak_mb = run_once(program, folder)
                        spent += elapsed
                        runs += 1
                        if rc != 0:
                            print("%s ended with status %d on %g s" % (program, rc, seconds))
                            status = 1
                        key = (program, seconds, seed)
                        if key not in best or elapsed < best[key][0]:
                            best[key] = (elapsed, passes, final, peak_mb)
                    with open(os.path.join(folder, "bench.PAC")) as f:
                        pacs[(program, seconds, seed)] = f.read()
    times, passes_of = {}, {}
    for seconds, seed, n_frames, _ in contours:
        for index, program in enumerate(programs):
            elapsed, passes, final, peak_mb = best[(program, seconds, seed)]
            times[(program, seconds)] = times.get((program, seconds), 0.0) + elapsed
            passes_of[(program, seconds)] = passes_of.get((program, seconds), 0) + passes
            per_pass = 1000.0 * elapsed / passes if passes else float("nan")
            # A reference program is compared with the program before it (same build).
            partner = programs[index - 1] if index % 2 and not args.modes else program
            print("%-28s %8g %5d %8d %10.3f %8d %12.2f %10s %9s %8s" % (
                label(program), seconds, seed, n_frames,
                elapsed, passes, per_pass, "%.6f" % final if final is not None else "-",
                "yes" if pacs[(partner, seconds, seed)] == pacs[(program, seconds, seed)]
                else "no", "%.1f" % peak_mb if peak_mb is not None else "-"))
    if len(args.durations) >= 2:
        short = args.durations[1] if len(args.durations) > 2 else args.durations[0]
        long_ = args.durations[-1]
        for program in programs:
            name = label(program)
            ratio = times[(program, long_)] / times[(program, short)]
            # The same per refinement pass: how the work of a pass grows with the length.
            pass_ratio = ratio * passes_of[(program, short)] / max(passes_of[(program, long_)], 1)
            print("%-28s time(%g s) / time(%g s) = %.1f, per pass %.1f" % (
                name, long_, short, ratio, pass_ratio))
    return status


if __name__ == "__main__":
    sys.exit(main())
