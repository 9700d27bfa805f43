#!/usr/bin/python3
"""Measures the extraction modes on real voices whose melody is known.

Each item is an espeak-ng recording (several voices, rates and languages; sox sets the
rate to 16 kHz and the level) whose voicing decides where true commands go: a phrase
command before the first voiced frame and before every onset after a pause, accents on
the voiced stretches (Aa 0.10-0.50, a third of them weak, 0.10-0.16; in the falls sets a
third of them falls, -0.15 to -0.30). Praat replaces the melody by the contour of those
commands (Manipulation 0.01 75 600, Replace pitch tier, overlap-add), tracks the result
as the editor does (To Pitch 0.01 80 400, Smooth 10) and wav2f0 converts the Pitch file.
So the contours keep real voicing and real tracking errors, and the commands are known.

Sets: "tune" (texts, voices and seeds for development) and "held" (other texts,
voices and seeds, never used for tuning), each without and with falls.

Scoring, one to one, closest pairs first:
    phrase   a found command matches a true one when |T0 - T0true| <= 0.2 s
    accent   the intervals T1-T2 overlap by at least half of their union, same sign
P, R and F1 are pooled over the files of a set. Fb error |12 log2(Fb / Fb_true)| and the
distance to the true contour (RMS in semitones between the found and the true model over
the voiced frames of the tracked contour) are means over the files; fit is the RMS of the
found model against the tracked contour.

    scripts/eval_voices.py [--build build] [--sets held] [--count 72] [--modes ...] [--speech]

--speech also runs the modes on the recordings as espeak-ng spoke them and on the bundled
example (no true commands there): rises, falls and fit per mode, and of the clear rises of
the contour (1.2 semitones or more within 0.4 s) how many a command makes (a rise starting
or a fall ending from 0.15 s before the rise to its top).

The set is made once into BUILD/voices/ (--remake makes it again; a larger --count adds
items, the first ones staying as they are); it needs espeak-ng, sox and praat.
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import eval_extraction as ev  # noqa: E402

PHRASE_TOL = 0.2
ACCENT_OVERLAP = 0.5
FRAME = 0.01

TEXTS = {
    "tune": [
        ("en-us", "The weather was fine, so we walked along the river to the old mill."),
        ("en-gb", "Please send me the report before Friday, and call me if anything changes."),
        ("de", "Am Morgen fuhren wir mit dem Zug nach Hamburg, und am Abend kamen wir zurueck."),
        ("fr", "Nous avons visite le musee, puis nous avons mange dans un petit restaurant."),
        ("es", "Mi hermana vive en una casa grande cerca del mar, con tres perros y un gato."),
        ("en-us", "Numbers like seven hundred and twelve are hard to remember. Write them down."),
    ],
    "held": [
        ("en-us", "My neighbour repaired the bicycle, but the front wheel still makes a noise."),
        ("en-gb", "When the train arrived, nobody was waiting on the platform. It was very quiet."),
        ("de", "Die Kinder spielen im Garten, waehrend die Eltern das Essen vorbereiten."),
        ("fr", "Le professeur a explique la lecon deux fois, mais personne n'a compris."),
        ("es", "El domingo fuimos al mercado y compramos frutas, pan y un poco de queso."),
        ("it", "Domani mattina partiamo presto, perche la strada per Roma e molto lunga."),
    ],
}
VARIANTS = {"tune": ["m1", "f2", "m3", "f4"], "held": ["m2", "f1", "m4", "f3", "m7"]}
SEEDS = {"tune": 100, "held": 900}

PRAAT_TRACK = """form Track
  sentence wav
  sentence out
endform
Read from file: wav$
To Pitch: 0.01, 80, 400
Smooth: 10
Save as text file: out$
"""
PRAAT_REPLACE = """form Replace
  sentence wav
  sentence tier
  sentence out
endform
sound = Read from file: wav$
manipulation = To Manipulation: 0.01, 75, 600
tier = Read from file: tier$
selectObject: manipulation, tier
Replace pitch tier
selectObject: manipulation
new = Get resynthesis (overlap-add)
To Pitch: 0.01, 80, 400
Smooth: 10
Save as text file: out$
"""


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def read_f0(path):
    f0 = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            f0.append(float(parts[0]) if len(parts) > 1 and float(parts[1]) != 0 else 0.0)
    return f0


def voiced_stretches(f0):
    out, k = [], 0
    while k < len(f0):
        if f0[k] <= 0:
            k += 1
            continue
        s = k
        while k < len(f0) and f0[k] > 0:
            k += 1
        out.append((s, k))
    return out


def compose(f0, rng, falls):
    """True commands for a recording's voicing: Fb, phrases (T0, T0e, Ap, alpha), accents."""
    stretches = [s for s in voiced_stretches(f0) if s[1] - s[0] >= 3]
    voiced = sorted(v for v in f0 if v > 0)
    fb = voiced[len(voiced) // 10] * rng.uniform(0.75, 0.95)
    n = len(f0)
    end = n * FRAME
    phrases, accents = [], []
    onset_prev_end = None
    for s, e in stretches:
        if onset_prev_end is None or (s - onset_prev_end) * FRAME >= 0.3:
            t0 = s * FRAME - rng.uniform(0.2, 0.35)
            ap = rng.uniform(0.25, 0.5) if not phrases else rng.uniform(0.15, 0.4)
            phrases.append((round(t0, 2), round(end, 2), round(ap, 3), 2.0))
        onset_prev_end = e
    # Accents on voiced material: walk through the voiced stretches merged over short gaps.
    groups = []
    for s, e in stretches:
        if groups and (s - groups[-1][1]) * FRAME < 0.15:
            groups[-1][1] = e
        else:
            groups.append([s, e])
    for s, e in groups:
        weak_before = False
        t = s * FRAME + rng.uniform(0.0, 0.1)
        while t + 0.12 < e * FRAME:
            length = rng.uniform(0.12, 0.3)
            t2 = min(t + length, e * FRAME - 0.02)
            if t2 - t < 0.1:
                break
            weak = rng.random() < 0.33 and not weak_before
            aa = rng.uniform(0.10, 0.16) if weak else rng.uniform(0.18, 0.5)
            if falls and rng.random() < 0.33:
                aa = -rng.uniform(0.15, 0.3)
                weak = False
            accents.append((round(t, 2), round(t2, 2), round(aa, 3), 20.0))
            # A weak accent is often followed closely by a stronger one.
            t = t2 + (rng.uniform(0.06, 0.15) if weak else rng.uniform(0.15, 0.4))
            weak_before = weak
    return fb, phrases, accents


def write_pac(path, name, n, fb, phrases, accents):
    lines = [name, "", "", "", "", "", str(n), str(len(phrases)), str(len(accents)),
             "%.4f" % fb, "0.01", "0.0", "0"] + [""] * 7
    lines += ["%.4f %.4f %.4f %.4f" % p for p in phrases]
    lines += ["%.4f %.4f %.4f %.4f" % a for a in accents]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_tier(path, n, lnf0):
    with open(path, "w") as f:
        f.write('File type = "ooTextFile"\nObject class = "PitchTier"\n\n')
        f.write("xmin = 0\nxmax = %.3f\npoints: size = %d\n" % (n * FRAME, n))
        for k in range(n):
            f.write("points [%d]:\n    number = %.3f\n    value = %.4f\n"
                    % (k + 1, k * FRAME, math.exp(lnf0[k])))


def make_item(build, folder, set_name, index, text, lang, variant, rate, gain, seed):
    """Makes one recording and its plain and falls contours; returns their names."""
    base = os.path.join(folder, "%s%02d" % (set_name, index))
    wav2f0 = os.path.join(build, "wav2f0", "wav2f0")
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        run(["espeak-ng", "-v", "%s+%s" % (lang, variant), "-s", str(rate), "-w", raw, text])
        wav = os.path.join(tmp, "x.wav")
        run(["sox", "-D", raw, "-r", "16000", "-b", "16", "-c", "1", wav, "gain", "-n",
             str(gain)])
        track = os.path.join(tmp, "track.praat")
        with open(track, "w") as f:
            f.write(PRAAT_TRACK)
        replace = os.path.join(tmp, "replace.praat")
        with open(replace, "w") as f:
            f.write(PRAAT_REPLACE)
        run(["praat", "--no-pref-files", "--run", track, wav, os.path.join(tmp, "x.Pitch")])
        run([wav2f0, os.path.join(tmp, "x.Pitch"), os.path.join(tmp, "x.f0_ascii")])
        f0 = read_f0(os.path.join(tmp, "x.f0_ascii"))
        shutil.copy(os.path.join(tmp, "x.f0_ascii"), base + "_speech.f0_ascii")
        names = []
        for kind, falls in (("plain", False), ("falls", True)):
            rng = random.Random(seed * 2 + falls)
            fb, phrases, accents = compose(f0, rng, falls)
            n = len(f0)
            lnf0 = ev.model(n, fb, phrases, accents)
            # Keep the melody inside the tracker's range (80-400 Hz) with a margin.
            low = min(lnf0[k] for k in range(n) if f0[k] > 0)
            if low < math.log(92.0):
                fb *= 92.0 / math.exp(low)
                lnf0 = ev.model(n, fb, phrases, accents)
            tier = os.path.join(tmp, "true.PitchTier")
            write_tier(tier, n, lnf0)
            out = "%s_%s" % (base, kind)
            pitch = os.path.join(tmp, "new.Pitch")
            run(["praat", "--no-pref-files", "--run", replace, wav, tier, pitch])
            run([wav2f0, pitch, out + ".f0_ascii"])
            write_pac(out + "_true.PAC", os.path.basename(out) + "_true", n, fb, phrases,
                      accents)
            names.append(out)
        if index < 2:  # a couple of recordings for listening (small)
            shutil.copy(wav, base + ".wav")
    return names


def make_set(build, folder, set_name, count, jobs, start=0):
    """Makes items start..count-1 (the first items stay the same for any count)."""
    rng = random.Random(SEEDS[set_name])
    texts, variants = TEXTS[set_name], VARIANTS[set_name]
    specs = []
    for i in range(count):
        lang, text = texts[i % len(texts)]
        variant = variants[(i // len(texts) + i) % len(variants)]
        rate = rng.choice([120, 140, 160, 180])
        gain = -rng.uniform(1.0, 12.0)
        specs.append((build, folder, set_name, i, text, lang, variant, rate, round(gain, 1),
                      SEEDS[set_name] + i))
    with ThreadPoolExecutor(jobs) as pool:
        list(pool.map(lambda s: make_item(*s), specs[start:]))


def overlap_dist(f, t):
    if (f[2] < 0) != (t[2] < 0):
        return None
    inter = min(f[1], t[1]) - max(f[0], t[0])
    union = max(f[1], t[1]) - min(f[0], t[0])
    if union <= 0 or inter <= 0:
        return None
    return 1.0 - inter / union  # within 0.5 when the overlap is at least half the union


def score(contour, found_pac, true_pac):
    fb, phr, acc = ev.read_pac(found_pac)
    tfb, tphr, tacc = ev.read_pac(true_pac)
    f0 = read_f0(contour)
    m = ev.model(len(f0), fb, phr, acc)
    mt = ev.model(len(f0), tfb, tphr, tacc)
    voiced = [k for k, v in enumerate(f0) if v > 0]
    fit = [(math.log(f0[k]) - m[k]) ** 2 for k in voiced]
    dist = [(mt[k] - m[k]) ** 2 for k in voiced]
    return {
        "phrase": (ev.match(phr, tphr, ev.phrase_dist, PHRASE_TOL), len(phr), len(tphr)),
        "accent": (ev.match(acc, tacc, overlap_dist, ACCENT_OVERLAP), len(acc), len(tacc)),
        "fb": abs(ev.ST * math.log(fb / tfb)),
        "fit": ev.ST * math.sqrt(sum(fit) / len(fit)),
        "dist": ev.ST * math.sqrt(sum(dist) / len(dist)),
    }


def prf(t):
    tp, nf, nt = t
    p = tp / nf if nf else 1.0
    r = tp / nt if nt else 1.0
    return p, r, (2.0 * tp / (nf + nt) if nf + nt else 1.0)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog=__doc__.split("\n", 1)[1])
    p.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    p.add_argument("--sets", nargs="+", default=["tune", "held"], choices=["tune", "held"])
    p.add_argument("--count", type=int, default=72, help="recordings per set")
    p.add_argument("--jobs", type=int, default=5)
    p.add_argument("--remake", action="store_true")
    p.add_argument("--modes", nargs="+", default=[m[0] for m in ev.MODES])
    p.add_argument("--files", action="store_true", help="print a line per file")
    p.add_argument("--speech", action="store_true",
                   help="also the recordings as espeak-ng spoke them (no true commands): "
                   "accent commands (rises / falls) and fit per mode")
    args = p.parse_args(argv)
    args.build = os.path.abspath(args.build)
    folder = os.path.join(args.build, "voices")
    os.makedirs(folder, exist_ok=True)
    for set_name in args.sets:
        stamp = os.path.join(folder, "%s.count" % set_name)
        speech = os.path.join(folder, "%s00_speech.f0_ascii" % set_name)
        made = 0
        if not args.remake and os.path.exists(stamp) and os.path.exists(speech):
            made = int(open(stamp).read() or 0)
        if made < args.count:
            make_set(args.build, folder, set_name, args.count, args.jobs, made)
            with open(stamp, "w") as f:
                f.write(str(args.count))
    modes = [m for m in ev.MODES if m[0] in args.modes]
    jobs = []
    for set_name in args.sets:
        for kind in ("plain", "falls"):
            for i in range(args.count):
                base = os.path.join(folder, "%s%02d_%s" % (set_name, i, kind))
                for label, program, options in modes:
                    work = os.path.join(folder, "runs", label, os.path.basename(base))
                    jobs.append((set_name, kind, label, program, options, base, work))

    def one(job):
        set_name, kind, label, program, options, base, work = job
        contour, truth = base + ".f0_ascii", base + "_true.PAC"
        pac, cpu = ev.run_mode(args.build, program, options, contour, work)
        return set_name, kind, label, os.path.basename(base), score(contour, pac, truth)

    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, jobs))
    if args.files:
        for s, kind, label, name, r in results:
            print("%-16s %-8s phr %d/%d/%d acc %d/%d/%d fb %.2f dist %.3f fit %.3f" % (
                name, label, *r["phrase"], *r["accent"], r["fb"], r["dist"], r["fit"]))
    print("set   kind   mode      phrase P / R / F1    accent P / R / F1    Fb st  dist st"
          "  fit st")
    for set_name in args.sets:
        for kind in ("plain", "falls"):
            for label, _, _ in modes:
                rs = [r for s, k, lab, _, r in results
                      if s == set_name and k == kind and lab == label]
                tot = {key: [sum(r[key][i] for r in rs) for i in range(3)]
                       for key in ("phrase", "accent")}
                n = len(rs)
                print("%-5s %-6s %-8s  %.2f / %.2f / %.3f   %.2f / %.2f / %.3f   %5.2f  %6.3f"
                      "  %6.3f" % (set_name, kind, label, *prf(tot["phrase"]),
                                   *prf(tot["accent"]), sum(r["fb"] for r in rs) / n,
                                   sum(r["dist"] for r in rs) / n,
                                   sum(r["fit"] for r in rs) / n))
    if args.speech:
        speech_report(args, folder, modes)
    return 0


CLEAR_RISE = 0.07        # ln F0 (1.2 semitones), from a low point to the next high point
CLEAR_RISE_FRAMES = 40   # within 0.4 s
CLEAR_RISE_LEAD = 0.15   # s: how long before the rise a command that makes it may start


def clear_rises(f0):
    """(start, top) in s of the clear rises within the voiced stretches: ln F0 climbing by
    CLEAR_RISE or more from a low point (not in the first 5 frames of a stretch, where the
    phrase command starts the voicing) to the next high point within CLEAR_RISE_FRAMES."""
    out = []
    for s, e in voiced_stretches(f0):
        lf = [math.log(f0[k]) for k in range(s, e)]
        k = 0
        while k < len(lf) - 1:
            while k < len(lf) - 1 and lf[k + 1] <= lf[k]:
                k += 1
            low = k
            while k < len(lf) - 1 and lf[k + 1] >= lf[k]:
                k += 1
            if lf[k] - lf[low] >= CLEAR_RISE and k - low <= CLEAR_RISE_FRAMES and low >= 5:
                out.append(((s + low) * FRAME, (s + k) * FRAME))
    return out


def rises_with_a_command(rises, accents):
    """How many of the rises a command makes: a rise that starts, or a fall that ends, from
    CLEAR_RISE_LEAD before the rise to its top."""
    return sum(any((a[2] > 0 and lo - CLEAR_RISE_LEAD <= a[0] <= hi)
                   or (a[2] < 0 and lo - CLEAR_RISE_LEAD <= a[1] <= hi) for a in accents)
               for lo, hi in rises)


def speech_report(args, folder, modes):
    """Accent commands and fit on the spoken recordings and the bundled example."""
    example = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples",
                           "speech.f0_ascii")
    contours = [("example", os.path.abspath(example))]
    for set_name in args.sets:
        contours += [(set_name, os.path.join(folder, "%s%02d_speech.f0_ascii" % (set_name, i)))
                     for i in range(args.count)]

    def one(job):
        group, contour, (label, program, options) = job
        work = os.path.join(folder, "runs", label, "speech_" + os.path.basename(contour))
        pac, _ = ev.run_mode(args.build, program, options, contour, work)
        fb, phr, acc = ev.read_pac(pac)
        f0 = read_f0(contour)
        m = ev.model(len(f0), fb, phr, acc)
        voiced = [k for k, v in enumerate(f0) if v > 0]
        fit = ev.ST * math.sqrt(sum((math.log(f0[k]) - m[k]) ** 2 for k in voiced) / len(voiced))
        rises = clear_rises(f0)
        return (group, label, sum(a[2] > 0 for a in acc), sum(a[2] < 0 for a in acc), fit,
                len(rises), rises_with_a_command(rises, acc))

    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(one, [(g, c, m) for g, c in contours for m in modes]))
    print("speech   mode      files  rises  falls  fit st  clear rises  with a command")
    for group in ["example"] + args.sets:
        for label, _, _ in modes:
            rs = [r for r in results if r[0] == group and r[1] == label]
            print("%-8s %-8s  %5d  %5d  %5d  %6.3f  %11d  %14d" % (
                group, label, len(rs), sum(r[2] for r in rs), sum(r[3] for r in rs),
                sum(r[4] for r in rs) / len(rs), sum(r[5] for r in rs), sum(r[6] for r in rs)))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
