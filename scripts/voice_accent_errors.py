#!/usr/bin/python3
"""Lists, per file, the accent commands a mode missed and those it found in excess.

Reads the runs eval_voices.py left in BUILD/voices/runs/MODE/ (run it first, with the same
set and count) and matches accents as it does (the intervals overlap by at least half of
their union, same sign). Each missed (true) or false (found) accent is printed with T1, T2,
Aa and the voiced stretch it lies in or nearest to, so that accents at voicing edges,
merges of two true accents and splits show as such; files whose Fb is more than 0.3
semitones off are listed too.

    scripts/voice_accent_errors.py [--build build] [--set tune] [--kind plain]
                                   [--count 72] [--mode refined]
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import eval_extraction as ev  # noqa: E402
import eval_voices as evv  # noqa: E402


def matches(found, true):
    """Found index -> true index, one to one, closest pairs first."""
    pairs = []
    for i, f in enumerate(found):
        for j, t in enumerate(true):
            d = evv.overlap_dist(f, t)
            if d is not None and d <= evv.ACCENT_OVERLAP:
                pairs.append((d, i, j))
    pairs.sort()
    found_to_true, used = {}, set()
    for _, i, j in pairs:
        if i not in found_to_true and j not in used:
            found_to_true[i] = j
            used.add(j)
    return found_to_true


def stretch_of(stretches, t1):
    def distance(s):
        lo, hi = s[0] * evv.FRAME, s[1] * evv.FRAME
        return 0.0 if lo <= t1 <= hi else min(abs(lo - t1), abs(hi - t1))
    s = min(stretches, key=distance)
    return s[0] * evv.FRAME, s[1] * evv.FRAME


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog=__doc__.split("\n", 1)[1])
    p.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    p.add_argument("--set", default="tune", choices=["tune", "held"])
    p.add_argument("--kind", default="plain", choices=["plain", "falls"])
    p.add_argument("--count", type=int, default=72)
    p.add_argument("--mode", default="refined", choices=[m[0] for m in ev.MODES])
    args = p.parse_args(argv)
    folder = os.path.join(os.path.abspath(args.build), "voices")
    missed = false = 0
    for i in range(args.count):
        name = "%s%02d_%s" % (args.set, i, args.kind)
        pac = os.path.join(folder, "runs", args.mode, name, name + ".PAC")
        if not os.path.exists(pac):
            print("%s: no run (%s)" % (name, pac), file=sys.stderr)
            return 1
        fb, _, acc = ev.read_pac(pac)
        tfb, _, tacc = ev.read_pac(os.path.join(folder, name + "_true.PAC"))
        stretches = evv.voiced_stretches(evv.read_f0(os.path.join(folder, name + ".f0_ascii")))
        found_to_true = matches(acc, tacc)
        matched = set(found_to_true.values())
        lines = []
        for j, a in enumerate(tacc):
            if j not in matched:
                lines.append("  missed %5.2f-%5.2f Aa %6.3f  voiced %5.2f-%5.2f"
                             % (a[0], a[1], a[2], *stretch_of(stretches, a[0])))
        for k, a in enumerate(acc):
            if k not in found_to_true:
                lines.append("  false  %5.2f-%5.2f Aa %6.3f  voiced %5.2f-%5.2f"
                             % (a[0], a[1], a[2], *stretch_of(stretches, a[0])))
        fb_error = ev.ST * math.log(fb / tfb)
        if lines or abs(fb_error) > 0.3:
            print("%s  Fb %+.2f st  accents true %d found %d" % (name, fb_error, len(tacc),
                                                                len(acc)))
            print("\n".join(sorted(lines, key=lambda s: float(s.split()[1].split("-")[0]))))
        missed += len(tacc) - len(matched)
        false += len(acc) - len(found_to_true)
    print("missed %d, false %d" % (missed, false))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
