#!/usr/bin/python3
"""Measures how well the extraction modes find known commands in synthetic contours.

Makes two sets of random contours with scripts/synth_contour.py (one without falls, one
where 30 % of the accents are falls, i.e. negative accent commands), runs each mode on
every contour (full run: 0 4 0.000001 auto 2) and compares the PAC file with the true
commands.

Matching (one to one, closest pairs first):
    phrase   a found command matches a true one when |T0 - T0true| <= 0.15 s
    accent   a found command matches a true one when |T1 - T1true| <= 0.10 s,
             |T2 - T2true| <= 0.10 s and the amplitudes have the same sign
F1 = 2 TP / (2 TP + FP + FN), summed over the files of a set. "falls" counts only
negative commands on both sides. Fb error: |12 log2(Fb / Fb_true)| in semitones, mean
over the files. Fit: RMS of 12 log2(F0 / model F0) over the voiced frames, in
semitones, mean over the files (the model of the found commands against the contour as
written, noise included). CPU: mean processor time of one run in seconds.

Example:
    scripts/eval_extraction.py --build build --count 40
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SYNTH = os.path.join(HERE, "synth_contour.py")
FILTER = os.path.join(HERE, "..", "extract", "accent1Hz.fir")
ARGS = ["0", "4", "0.000001", "auto", "2"]
ST = 12.0 / math.log(2.0)
PHRASE_TOL = 0.15
ACCENT_TOL = 0.10

MODES = [
    ("default", "Conturon", []),
    ("refined", "Conturon", ["--refined"]),
    ("Contura", "Contura", []),
]


def read_pac(path):
    with open(path) as f:
        lines = f.read().split("\n")
    n_phr, n_acc, fb = int(lines[7]), int(lines[8]), float(lines[9])
    rows = [[float(v) for v in line.split()] for line in lines[20:20 + n_phr + n_acc]]
    return fb, rows[:n_phr], rows[n_phr:]


def model(n, fb, phrases, accents):
    """ln F0 of the commands on the frame grid, as the extraction program computes it."""
    out = [math.log(fb)] * n
    for t0, t0e, ap, alpha in phrases:
        a = alpha / 100.0
        start, stop = math.trunc(round(t0 * 100, 6)), math.trunc(round(t0e * 100, 6))
        for k in range(max(start, 0), min(stop, n)):
            d = k - start
            out[k] += 100.0 * ap * d * a * a * math.exp(-d * a)
    for t1, t2, aa, beta in accents:
        b = beta / 100.0
        f1, f2 = round(t1 * 100, 6), round(t2 * 100, 6)

        def g(x):
            return 1.0 - math.exp(-x * b) * (x * b + 1.0)
        for k in range(max(math.trunc(f1), 0), min(math.trunc(f2) + 50, n)):
            v = g(k - f1)
            if k >= f2:
                v -= g(k - f2)
            out[k] += aa * min(v, 0.9)
    return out


def match(found, true, dist, tol):
    """Number of one-to-one matches, closest pairs first."""
    pairs = []
    for i, f in enumerate(found):
        for j, t in enumerate(true):
            d = dist(f, t)
            if d is not None and d <= tol:
                pairs.append((d, i, j))
    pairs.sort()
    used_f, used_t = set(), set()
    for _, i, j in pairs:
        if i not in used_f and j not in used_t:
            used_f.add(i)
            used_t.add(j)
    return len(used_f)


def phrase_dist(f, t):
    return abs(f[0] - t[0])


def accent_dist(f, t):
    if (f[2] < 0) != (t[2] < 0):
        return None
    d1, d2 = abs(f[0] - t[0]), abs(f[1] - t[1])
    return max(d1, d2)


def score(contour, found_pac, true_pac):
    fb, phr, acc = read_pac(found_pac)
    tfb, tphr, tacc = read_pac(true_pac)
    f0 = []
    with open(contour) as f:
        for line in f:
            parts = line.split()
            f0.append(float(parts[0]) if float(parts[1]) != 0 else 0.0)
    m = model(len(f0), fb, phr, acc)
    sq = [(math.log(v) - m[k]) ** 2 for k, v in enumerate(f0) if v > 0]
    falls_f = [a for a in acc if a[2] < 0]
    falls_t = [a for a in tacc if a[2] < 0]
    return {
        "phrase": (match(phr, tphr, phrase_dist, PHRASE_TOL), len(phr), len(tphr)),
        "accent": (match(acc, tacc, accent_dist, ACCENT_TOL), len(acc), len(tacc)),
        "falls": (match(falls_f, falls_t, accent_dist, ACCENT_TOL), len(falls_f), len(falls_t)),
        "fb": abs(ST * math.log(fb / tfb)),
        "fit": ST * math.sqrt(sum(sq) / len(sq)),
    }


def run_mode(build, program, options, contour, work):
    os.makedirs(work, exist_ok=True)
    base = os.path.basename(contour)
    shutil.copy(contour, work)
    shutil.copy(FILTER, work)
    # The program appends its log: a run again starts it afresh.
    log = os.path.join(work, "interpolation.txt")
    if os.path.exists(log):
        os.remove(log)
    with open(os.devnull) as null_in, open(os.devnull, "w") as null_out:
        p = subprocess.Popen([os.path.join(build, "extract", program)] + options + [base] + ARGS,
                             cwd=work, stdin=null_in, stdout=null_out, stderr=null_out)
        _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        raise RuntimeError("%s %s failed on %s" % (program, options, contour))
    return os.path.join(work, base.rsplit(".", 1)[0] + ".PAC"), usage.ru_utime + usage.ru_stime


def make_set(folder, name, count, falls, seed0):
    rng = random.Random(seed0)
    items = []
    for i in range(count):
        seconds = round(rng.uniform(4.0, 10.0), 1)
        fb = round(rng.uniform(70.0, 200.0), 1)
        out = os.path.join(folder, "%s%02d" % (name, i))
        cmd = [sys.executable, SYNTH, out, "--random", str(seconds), "--seed", str(seed0 + i),
               "--fb", str(fb), "--falls", str(falls)]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        items.append((out + ".f0_ascii", out + "_true.PAC"))
    return items


def f1(t):
    tp, nf, nt = t
    return 2.0 * tp / (nf + nt) if nf + nt else 1.0


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog=__doc__.split("\n", 1)[1])
    p.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    p.add_argument("--count", type=int, default=40, help="contours per set")
    p.add_argument("--jobs", type=int, default=os.cpu_count())
    p.add_argument("--keep", help="folder for the contours and results (default: temporary)")
    args = p.parse_args(argv)
    args.build = os.path.abspath(args.build)

    folder = args.keep or tempfile.mkdtemp(prefix="eval_extraction.")
    os.makedirs(folder, exist_ok=True)
    sets = [("plain", make_set(folder, "plain", args.count, 0.0, 1000)),
            ("falls", make_set(folder, "falls", args.count, 0.3, 2000))]
    jobs = []
    for set_name, items in sets:
        for contour, truth in items:
            for label, program, options in MODES:
                work = os.path.join(folder, label, os.path.basename(contour).split(".")[0])
                jobs.append((set_name, label, program, options, contour, truth, work))

    def run(job):
        set_name, label, program, options, contour, truth, work = job
        pac, cpu = run_mode(args.build, program, options, contour, work)
        return set_name, label, score(contour, pac, truth), cpu

    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(run, jobs))

    print("set    mode       phrase F1  accent F1  falls F1  Fb error st  fit st  CPU s")
    for set_name, _ in sets:
        for label, _, _ in MODES:
            rs = [(r, cpu) for s, lab, r, cpu in results if s == set_name and lab == label]
            total = {k: [sum(r[k][i] for r, _ in rs) for i in range(3)]
                     for k in ("phrase", "accent", "falls")}
            n = len(rs)
            print("%-6s %-10s %9.3f  %9.3f  %8s  %11.2f  %6.3f  %5.2f" % (
                set_name, label, f1(total["phrase"]), f1(total["accent"]),
                "%.3f" % f1(total["falls"]) if total["falls"][2] else "-",
                sum(r["fb"] for r, _ in rs) / n, sum(r["fit"] for r, _ in rs) / n,
                sum(cpu for _, cpu in rs) / n))
    if not args.keep:
        shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
