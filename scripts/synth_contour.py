#!/usr/bin/python3
"""Writes an F0 contour made from known phrase and accent commands, and those commands.

The contour follows the model of Conturon on its 10 ms frame grid:
    ln F0(k) = ln Fb + phrase component + accent component (+ noise)
    phrase: 100 Ap d a^2 exp(-d a)     for frames d = k - trunc(T0) >= 0, a = alpha / 100
    accent: Aa min(0.9, G(k - T1) - G(k - T2)), G(x) = 1 - (1 + b x) exp(-b x) for x >= 0,
            b = beta / 100, on frames trunc(T1) <= k < trunc(T2) + 50
(times in frames here; on the command line in seconds). Unlike the program's model, the
phrase response also covers the last frame.

Outputs, for OUT given as a path without extension:
    OUT.f0_ascii     one line per frame "F0 voicing intensity strength": voiced frames
                     "F0 1 10000 0.9", unvoiced "0 0 0 0.4" (as converted from Praat)
    OUT_true.PAC     the true commands in the PAC layout (read it with base name OUT_true)

Examples:
    synth_contour.py /tmp/s --duration 3 --fb 90 --phrase -0.4:0.5 \\
        --accent 0.5:0.8:0.4 --accent 1.6:1.9:0.3 --unvoiced 0:0.3 --unvoiced 2.7:3 \\
        --gap 1.2:1.26 --noise 0.005 --seed 1
    synth_contour.py /tmp/long --random 30 --seed 7      # 30 s of phrases, accents, pauses

Options (times in seconds, may repeat where marked):
    --duration S      length of the contour (default: last command + 1 s, or the --random length)
    --fb HZ           base frequency (default 80)
    --alpha A         phrase time constant, 1/s (default 2)
    --beta B          accent time constant, 1/s (default 20)
    --phrase T0:AP    phrase command (repeat)
    --accent T1:T2:AA accent command (repeat)
    --unvoiced A:B    frames from A up to, not including, B are unvoiced (repeat); a stretch
                      of 0.41 s or more is a pause for Conturon
    --gap A:B         same as --unvoiced (for short consonant gaps)
    --noise SD        Gaussian noise on ln F0 (default 0.005, about 0.5 %)
    --seed N          seed of the noise and of --random (default 0)
    --random S        compose S seconds: leading and trailing silence of 0.3 s, phrases of
                      1.5-3 s between pauses of 0.45-0.7 s, one phrase command 0.3 s before
                      each phrase, accents of 0.12-0.3 s every 0.35-0.7 s, short unvoiced
                      gaps of 20-80 ms; adds to the commands given
    --falls F         with --random: the fraction F of the accents are falls, with negative
                      amplitudes of 0.15-0.3 (default 0)
The command list of --random is printed to standard output.
"""
import argparse
import math
import os
import random
import sys

FRAME_S = 0.01
ACCENT_CEILING = 0.9
ACCENT_TAIL_FRAMES = 50


def pair(text, n):
    parts = text.split(":")
    if len(parts) != n:
        raise argparse.ArgumentTypeError("expected %d numbers separated by ':', got %r" % (n, text))
    return tuple(float(p) for p in parts)


def frames(t):
    """Seconds to frames, free of the rounding error of the division (0.29 s is 29)."""
    return round(t / FRAME_S, 6)


def phrase_component(n, phrases, alpha):
    a = alpha * FRAME_S
    out = [0.0] * n
    for t0, ap in phrases:
        start = math.trunc(frames(t0))
        for k in range(max(start, 0), n):
            d = k - start
            out[k] += 100.0 * ap * d * a * a * math.exp(-d * a)
    return out


def accent_component(n, accents, beta):
    b = beta * FRAME_S

    def step(x):
        return 1.0 - math.exp(-x * b) * (x * b + 1.0)

    out = [0.0] * n
    for t1, t2, aa in accents:
        f1, f2 = frames(t1), frames(t2)
        for k in range(max(math.trunc(f1), 0), min(math.trunc(f2) + ACCENT_TAIL_FRAMES, n)):
            g = step(k - f1)
            if k >= f2:
                g -= step(k - f2)
            out[k] += aa * min(g, ACCENT_CEILING)
    return out


def compose(seconds, rng, alpha, falls=0.0):
    """Commands and unvoiced stretches of a random utterance of the given length; the
    given fraction of the accents are falls (negative amplitudes of 0.15-0.3)."""
    phrases, accents, unvoiced = [], [], [(0.0, 0.3)]
    t = 0.3
    end = seconds - 0.3
    while t < end - 0.8:
        group_end = min(t + rng.uniform(1.5, 3.0), end)
        phrases.append((round(t - 0.6 / alpha, 2), round(rng.uniform(0.3, 0.6), 3)))
        a = t + rng.uniform(0.05, 0.3)
        while a + 0.12 < group_end - 0.1:
            length = rng.uniform(0.12, 0.3)
            aa = round(rng.uniform(0.2, 0.5), 3)
            if falls > 0.0 and rng.random() < falls:
                aa = -round(rng.uniform(0.15, 0.3), 3)
            accents.append((round(a, 2), round(min(a + length, group_end - 0.1), 2), aa))
            a += length + rng.uniform(0.2, 0.45)
        g = t + rng.uniform(0.15, 0.4)
        while g < group_end - 0.15:
            unvoiced.append((round(g, 2), round(g + rng.uniform(0.02, 0.08), 2)))
            g += rng.uniform(0.2, 0.4)
        pause = rng.uniform(0.45, 0.7)
        unvoiced.append((round(group_end, 2), round(min(group_end + pause, seconds), 2)))
        t = group_end + pause
    unvoiced.append((round(end, 2), round(seconds, 2)))
    return phrases, accents, unvoiced


def write_pac(path, name, n, fb, alpha, beta, phrases, accents):
    t0e = (n - 1) * FRAME_S
    lines = [name] + [""] * 5 + ["%i" % n, "%i" % len(phrases), "%i" % len(accents),
                                  "%f" % fb, "0.01", "0.0", "0"] + [""] * 7
    lines += ["%7.4f %7.4f %7.4f %7.4f" % (t0, t0e, ap, alpha) for t0, ap in phrases]
    lines += ["%7.4f %7.4f %7.4f %7.4f" % (t1, t2, aa, beta) for t1, t2, aa in accents]
    write_atomically(path, "\n".join(lines) + "\n")


def write_atomically(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog=__doc__.split("\n", 1)[1])
    p.add_argument("out", help="output path without extension")
    p.add_argument("--duration", type=float)
    p.add_argument("--fb", type=float, default=80.0)
    p.add_argument("--alpha", type=float, default=2.0)
    p.add_argument("--beta", type=float, default=20.0)
    p.add_argument("--phrase", type=lambda s: pair(s, 2), action="append", default=[])
    p.add_argument("--accent", type=lambda s: pair(s, 3), action="append", default=[])
    p.add_argument("--unvoiced", "--gap", type=lambda s: pair(s, 2), action="append", default=[])
    p.add_argument("--noise", type=float, default=0.005)
    p.add_argument("--seed", type=int, default=0)
    p.add_argument("--random", type=float, metavar="SECONDS")
    p.add_argument("--falls", type=float, default=0.0, metavar="FRACTION")
    # Values such as "-0.4:0.5" would look like options to the parser.
    joined = []
    for arg in argv:
        if joined and joined[-1] in ("--phrase", "--accent", "--unvoiced", "--gap"):
            joined[-1] += "=" + arg
        else:
            joined.append(arg)
    args = p.parse_args(joined)

    rng = random.Random(args.seed)
    phrases, accents, unvoiced = list(args.phrase), list(args.accent), list(args.unvoiced)
    if args.random:
        rp, ra, ru = compose(args.random, rng, args.alpha, args.falls)
        phrases += rp
        accents += ra
        unvoiced += ru
        for t0, ap in rp:
            print("phrase %.2f %.3f" % (t0, ap))
        for t1, t2, aa in ra:
            print("accent %.2f %.2f %.3f" % (t1, t2, aa))
    phrases.sort()
    accents.sort()
    duration = args.duration or args.random
    if not duration:
        last = max([t0 for t0, _ in phrases] + [t2 for _, t2, _ in accents] + [0.0])
        duration = last + 1.0
    n = int(round(duration / FRAME_S))
    if n < 3:
        p.error("the contour needs at least 3 frames")

    voiced = [True] * n
    for a, b in unvoiced:
        for k in range(max(int(round(a / FRAME_S)), 0), min(int(round(b / FRAME_S)), n)):
            voiced[k] = False
    phr = phrase_component(n, phrases, args.alpha)
    acc = accent_component(n, accents, args.beta)
    ln_fb = math.log(args.fb)
    lines = []
    for k in range(n):
        if voiced[k]:
            f0 = math.exp(ln_fb + phr[k] + acc[k] + rng.gauss(0.0, args.noise))
            lines.append("%f 1.000000 10000.000000 0.900000" % f0)
        else:
            lines.append("0.000000 0.000000 0.000000 0.400000")
    write_atomically(args.out + ".f0_ascii", "\n".join(lines) + "\n")
    write_pac(args.out + "_true.PAC", args.out + "_true", n, args.fb, args.alpha, args.beta,
              phrases, accents)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
