#!/usr/bin/env bash
# Speed-up of conturon-batch over a loop of single Conturon runs on this machine's cores.
#
#   bash scripts/bench-batch.sh [FILES [SECONDS]]
#   CPUS=0-3 bash scripts/bench-batch.sh 60     (both runs on cores 0-3 only, by taskset)
#
# Makes FILES random synthetic contours of SECONDS each (default: 4 per core, 30 s), runs
# Conturon on each in turn in one folder (once plain, once writing the commands TextGrid,
# tables and model PitchTier as the batch does) and then the batch over all of them,
# ROUNDS times (default 3), and prints the best times, the speed-ups and the speed-ups
# per core. On a shared machine give CPUS, a list of cores that are idle (mpstat -P
# ALL): the loop and the batch then run on those cores only, one job per core.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# The batch as users start it (by its first line, the system's Python), or by $PYTHON.
batch_cmd=("$here/conturon-batch")
if [ -n "${PYTHON:-}" ]; then
  batch_cmd=("$PYTHON" "$here/conturon-batch")
fi
pin=()
if [ -n "${CPUS:-}" ]; then
  pin=(taskset -c "$CPUS")
fi
cores=$("${pin[@]}" nproc)
files=${1:-$((4 * cores))}
seconds=${2:-30}
conturon=${CONTURON:-$here/../build/extract/Conturon}
filter="$(dirname "$conturon")/accent1Hz.fir"
[ -x "$conturon" ] || { echo "no Conturon at $conturon (build first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/seq" "$work/batch"
python3 - "$here" "$work/seq" "$files" "$seconds" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import contextlib, io, synth_contour
for i in range(int(sys.argv[3])):
    with contextlib.redirect_stdout(io.StringIO()):
        synth_contour.main([f"{sys.argv[2]}/c{i:04d}", "--random", sys.argv[4], "--seed", str(i)])
PY
rm -f "$work"/seq/*_true.PAC
mkdir "$work/outputs"
cp "$work"/seq/*.f0_ascii "$work/batch/"
cp "$work"/seq/*.f0_ascii "$filter" "$work/outputs/"
cp "$filter" "$work/seq/"

# The tightest loop by hand: one folder with the filter, one Conturon run after the other
# in one shell ($1: Conturon's result options).
loop() {
  "${pin[@]}" bash -c 'cd "$1" && shift && for f in *.f0_ascii; do
      "$@" "$f" 0 4 0.0001 auto 2 </dev/null >>console.txt 2>&1 || exit 1; done' \
    loop "$@"
}
batch() {
  (cd "$work" && "${pin[@]}" "${batch_cmd[@]}" --mode default --conturon "$conturon" batch >summary.txt 2>&1) ||
    { tail -5 "$work/summary.txt" >&2; exit 1; }
}
# Each run ROUNDS times (default 3), in turn, so that a passing load on a shared machine
# hits all three alike; the best time of each counts.
times=()
for ((round = 0; round < ${ROUNDS:-3}; ++round)); do
  t0=$EPOCHREALTIME
  loop "$work/seq" "$conturon"
  t1=$EPOCHREALTIME
  # The same files as the batch writes of each contour.
  loop "$work/outputs" "$conturon" --textgrid --commands-tsv --pitchtier
  t2=$EPOCHREALTIME
  batch
  t3=$EPOCHREALTIME
  # The bound of this machine: the plain runs, as many at once as there are cores, by xargs.
  (cd "$work/seq" && printf '%s\0' *.f0_ascii |
    "${pin[@]}" xargs -0 -P "$cores" -I{} "$conturon" {} 0 4 0.0001 auto 2 >/dev/null 2>&1)
  t4=$EPOCHREALTIME
  times+=("$t0,$t1,$t2,$t3,$t4")
done

python3 - "$files" "$seconds" "$cores" "${CPUS:-}" "${times[@]}" <<'PY'
import sys
files, seconds, cores = sys.argv[1:4]
rounds = [[float(x) for x in r.split(",")] for r in sys.argv[5:]]
plain, outputs, batch, bound = (min(t[i + 1] - t[i] for t in rounds) for i in range(4))
n = int(cores)
print(f"contours: {files} of {seconds} s; cores: {cores}"
      + (f" ({sys.argv[4]})" if sys.argv[4] else "")
      + f"; best of {len(rounds)} rounds")
print(f"loop of Conturon:                 {plain:.2f} s")
print(f"loop with the batch's outputs:    {outputs:.2f} s")
print(f"conturon-batch:                   {batch:.2f} s")
print(f"xargs -P {n} of plain runs:        {bound:.2f} s (speed-up {plain / bound:.2f}, "
      f"{plain / bound / n:.2f} x cores: this machine's bound)")
print(f"speed-up over the plain loop:     {plain / batch:.2f} ({plain / batch / n:.2f} x cores)")
print(f"speed-up over the loop (outputs): {outputs / batch:.2f} ({outputs / batch / n:.2f} x cores)")
with open("/proc/loadavg") as f:
    print(f"load average (1 min) at the end: {f.read().split()[0]}")
PY
tail -1 "$work/summary.txt"
