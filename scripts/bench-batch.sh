#!/usr/bin/env bash
# Speed-up of conturon-batch over a loop of single Conturon runs on this machine's cores.
#
#   bash scripts/bench-batch.sh [FILES [SECONDS]]
#   CPUS=0-3 bash scripts/bench-batch.sh 60     (both runs on cores 0-3 only, by taskset)
#
# Makes FILES random synthetic contours of SECONDS each (default: 4 per core, 30 s), runs
# Conturon on each in turn (each in a folder of its own with the filter file, as the batch
# does) and then the batch over all of them, and prints both times, their ratio and the
# ratio per core. On a shared machine give CPUS, a list of cores that are idle (mpstat -P
# ALL): the loop and the batch then run on those cores only, one job per core.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# The system's Python: a version manager's shim (pyenv) costs about 0.1 s per start.
python=${PYTHON:-$(command -v /usr/bin/python3 || command -v python3)}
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
cp "$work"/seq/*.f0_ascii "$work/batch/"

seq_start=$EPOCHREALTIME
for f in "$work"/seq/*.f0_ascii; do
  d="${f%.f0_ascii}.run"
  mkdir "$d"
  cp "$f" "$filter" "$d/"
  (cd "$d" && "${pin[@]}" "$conturon" "$(basename "$f")" 0 4 0.0001 auto 2 </dev/null >console.txt 2>&1)
done
seq_end=$EPOCHREALTIME

start=$EPOCHREALTIME
(cd "$work" && "${pin[@]}" "$python" "$here/conturon-batch" --mode default --conturon "$conturon" batch >summary.txt 2>&1) ||
  { tail -5 "$work/summary.txt" >&2; exit 1; }
batch_end=$EPOCHREALTIME

python3 - "$files" "$seconds" "$cores" "$seq_start" "$seq_end" "$start" "$batch_end" "${CPUS:-}" <<'PY'
import sys
files, seconds, cores = sys.argv[1:4]
t = [float(x) for x in sys.argv[4:8]]
seq, batch = t[1] - t[0], t[3] - t[2]
print(f"contours: {files} of {seconds} s; cores: {cores}"
      + (f" ({sys.argv[8]})" if sys.argv[8] else ""))
print(f"sequential loop: {seq:.2f} s")
print(f"conturon-batch:  {batch:.2f} s")
print(f"speed-up:        {seq / batch:.1f} ({seq / batch / int(cores):.2f} x cores)")
with open("/proc/loadavg") as f:
    print(f"load average (1 min) at the end: {f.read().split()[0]}")
PY
tail -1 "$work/summary.txt"
