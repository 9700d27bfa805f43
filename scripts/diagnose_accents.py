#!/usr/bin/python3
"""Lists the missed and false accent commands of a mode on the voice sets, and sorts them.

For each file of a set (made by eval_voices.py, run by it before: BUILD/voices/runs/MODE/)
the accents that the one-to-one matching of eval_voices.py leaves unmatched, with their
times, Aa and sign, each put in one class:
    fall-as-rises  a missed fall without a found fall over it, found rises on both sides
    faint          a false accent with |Aa| < 0.07 (at a pause edge, beside a fall, other)
    split/merge    a true accent covered by two found ones of its sign, or a found one
                   covering two true ones
    sign           a found accent over a true one of the other sign (not a fall-as-rises)
    rest           the others, in sub-classes:
                   missed: "found longer" / "found shorter" / "shifted" (a found accent
                   of its sign overlaps it, by less than the matching needs), "other sign"
                   (only found ones of the other sign over it), "nothing";
                   false: where it lies relative to the voicing ("unvoiced" under a fifth
                   of it voiced, "part-voiced" under four fifths, "voiced") and what true
                   command is near (a true accent of its sign or of the other within
                   NEAR_REST s, else a true phrase command within 0.5 s before it, else
                   "alone")
Then the counts per class and, with --files, the list per file. With --detail, the
classes of "rest" split further: a "found longer" miss by whether the found accent cut to
its voiced frames would match ("...into a pause") or not, a false one by whether a missed
true accent of its sign overlaps it ("..., pairs a miss": the two halves of one placement
error) and by its |Aa| (below 0.12, below 0.2, above).

    scripts/diagnose_accents.py [--build build] [--set tune] [--count 72] [--kind falls]
                                [--mode Contura] [--files] [--detail]
"""
import argparse
import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import eval_extraction as ev  # noqa: E402
import eval_voices as evv  # noqa: E402

FAINT = 0.07
NEAR = 0.30  # s: how far a flanking rise or a pause edge may lie
NEAR_REST = 0.20  # s: how far a true accent near a false one of "rest" may lie


def matches(found, true):
    pairs = []
    for i, f in enumerate(found):
        for j, t in enumerate(true):
            d = evv.overlap_dist(f, t)
            if d is not None and d <= evv.ACCENT_OVERLAP:
                pairs.append((d, i, j))
    pairs.sort()
    mf, mt = {}, {}
    for _, i, j in pairs:
        if i not in mf and j not in mt:
            mf[i], mt[j] = j, i
    return mf, mt


def overlaps(a, b):
    return min(a[1], b[1]) - max(a[0], b[0]) > 0


def overlap(a, b):
    return max(0.0, min(a[1], b[1]) - max(a[0], b[0]))


def rest_missed(t, found):
    """The sub-class of a missed true accent t of "rest"."""
    same = [f for f in found if (f[2] < 0) == (t[2] < 0) and overlaps(f, t)]
    if same:
        f = max(same, key=lambda f: overlap(f, t))
        length, true_length = f[1] - f[0], t[1] - t[0]
        if length > 1.5 * true_length:
            return "rest found longer"
        if length < true_length / 1.5:
            return "rest found shorter"
        return "rest shifted"
    if any(overlaps(f, t) for f in found):
        return "rest other sign"
    return "rest nothing"


def rest_false(f, true, phrases, stretches):
    """The sub-class of a false found accent f of "rest"."""
    length = f[1] - f[0]
    voiced = sum(overlap(f, s) for s in stretches) / length if length > 0 else 0.0
    where = "unvoiced" if voiced < 0.2 else "part-voiced" if voiced < 0.8 else "voiced"
    near = [t for t in true if overlaps((f[0] - NEAR_REST, f[1] + NEAR_REST), t)]
    if any((t[2] < 0) == (f[2] < 0) for t in near):
        what = "near its sign"
    elif near:
        what = "near other sign"
    elif any(f[0] - 0.5 <= p[0] <= f[1] for p in phrases):
        what = "near a phrase"
    else:
        what = "alone"
    return "rest %s, %s" % (where, what)


def edges(f0):
    """Times of the voicing onsets and offsets that border a pause (>= 0.25 s unvoiced)."""
    out = []
    stretches = evv.voiced_stretches(f0)
    for k, (s, e) in enumerate(stretches):
        if k == 0 or s - stretches[k - 1][1] >= 25:
            out.append(s * evv.FRAME)
        if k + 1 == len(stretches) or stretches[k + 1][0] - e >= 25:
            out.append(e * evv.FRAME)
    return out


def voiced_span(a, stretches):
    """a cut to its voiced frames: from the first voiced time in it to the last, or None."""
    parts = [(max(a[0], s), min(a[1], e)) for s, e in stretches if min(a[1], e) > max(a[0], s)]
    return (parts[0][0], parts[-1][1], a[2]) if parts else None


def detail(errors, found, f0):
    """The classes of errors with the "rest" ones split further (see --detail)."""
    stretches = [(s * evv.FRAME, e * evv.FRAME) for s, e in evv.voiced_stretches(f0)]
    missed = [a for cls, kind, a in errors if kind == "miss"]
    out = []
    for cls, kind, a in errors:
        if cls == "rest found longer":
            same = [f for f in found if (f[2] < 0) == (a[2] < 0) and overlaps(f, a)]
            f = max(same, key=lambda f: overlap(f, a))
            cut = voiced_span(f, stretches)
            d = evv.overlap_dist(cut, a) if cut else None
            into = d is not None and d <= evv.ACCENT_OVERLAP
            cls += " into a pause" if into else " over voicing"
        elif cls.startswith("rest") and kind == "false":
            if any((t[2] < 0) == (a[2] < 0) and overlaps(t, a) for t in missed):
                cls += ", pairs a miss"
            size = abs(a[2])
            cls += ", |Aa| < 0.12" if size < 0.12 else ", |Aa| < 0.2" if size < 0.2 else ""
        out.append((cls, kind, a))
    return out


def classify(found, true, f0, true_phrases=()):
    mf, mt = matches(found, true)
    stretches = [(s * evv.FRAME, e * evv.FRAME) for s, e in evv.voiced_stretches(f0)]
    pause_edges = edges(f0)
    out = []
    falls_as_rises = set()
    for j, t in enumerate(true):
        if j in mt:
            continue
        over = [i for i, f in enumerate(found) if overlaps(f, t)]
        same = [i for i in over if (found[i][2] < 0) == (t[2] < 0)]
        if t[2] < 0 and not same:
            left = [i for i, f in enumerate(found) if f[2] > 0 and f[1] >= t[0] - NEAR
                    and f[0] < t[0] + 0.5 * (t[1] - t[0])]
            right = [i for i, f in enumerate(found) if f[2] > 0 and f[0] <= t[1] + NEAR
                     and f[1] > t[1] - 0.5 * (t[1] - t[0])]
            if left and right:
                falls_as_rises.update(i for i in left + right if i not in mf)
                out.append(("fall-as-rises", "miss", t))
                continue
        if len(same) >= 2:
            out.append(("split/merge", "miss", t))
        elif len(same) == 1 and sum(overlaps(found[same[0]], u) and (u[2] < 0) == (t[2] < 0)
                                    for u in true) >= 2:
            out.append(("split/merge", "miss", t))
        elif over and not same:
            out.append(("sign", "miss", t))
        else:
            out.append((rest_missed(t, found), "miss", t))
    for i, f in enumerate(found):
        if i in mf:
            continue
        over = [t for t in true if overlaps(f, t)]
        same = [t for t in over if (t[2] < 0) == (f[2] < 0)]
        if i in falls_as_rises:
            out.append(("fall-as-rises", "false", f))
        elif abs(f[2]) < FAINT and not same:
            where = "other"
            if any(f[0] - NEAR <= e <= f[1] + NEAR for e in pause_edges):
                where = "pause edge"
            elif any(g[2] < 0 and g is not f and (overlaps((g[0] - NEAR, g[1] + NEAR), f))
                     for g in found + true):
                where = "beside a fall"
            out.append(("faint " + where, "false", f))
        elif same and any(overlaps(found[k], t) for t in same for k in range(len(found))
                          if k != i and (found[k][2] < 0) == (f[2] < 0)):
            out.append(("split/merge", "false", f))
        elif over and not same:
            out.append(("sign", "false", f))
        else:
            out.append((rest_false(f, true, true_phrases, stretches), "false", f))
    return out


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog=__doc__.split("\n", 1)[1])
    p.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    p.add_argument("--set", default="tune", choices=["tune", "held"])
    p.add_argument("--count", type=int, default=72)
    p.add_argument("--kind", default="falls", choices=["plain", "falls"])
    p.add_argument("--mode", default="Contura")
    p.add_argument("--files", action="store_true")
    p.add_argument("--detail", action="store_true")
    args = p.parse_args(argv)
    folder = os.path.join(os.path.abspath(args.build), "voices")
    counts = collections.Counter()
    for k in range(args.count):
        name = "%s%02d_%s" % (args.set, k, args.kind)
        pac = os.path.join(folder, "runs", args.mode, name, name + ".PAC")
        if not os.path.exists(pac):
            print("%s: not run" % name, file=sys.stderr)
            continue
        _, _, found = ev.read_pac(pac)
        _, true_phrases, true = ev.read_pac(os.path.join(folder, name + "_true.PAC"))
        f0 = evv.read_f0(os.path.join(folder, name + ".f0_ascii"))
        errors = classify(found, true, f0, true_phrases)
        if args.detail:
            errors = detail(errors, found, f0)
        for cls, kind, a in errors:
            counts[(cls, kind)] += 1
        if args.files and errors:
            print(name)
            for cls, kind, a in sorted(errors, key=lambda e: e[2][0]):
                print("   %-5s %5.2f-%5.2f Aa %+.3f  %s" % (kind, a[0], a[1], a[2], cls))
    for (cls, kind), c in sorted(counts.items()):
        print("%-*s %-5s %3d" % (52 if args.detail else 38, cls, kind, c))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
