#!/usr/bin/env bash
# Writes the contours of the refined-mode tests and, with CONTURON set to a Conturon
# built before the refined mode existed, the outputs of its default mode that must not
# change: PAC file, table, log and console output of each run.
#   CONTURON=build/extract/Conturon bash tests/data/extract/refined/make-goldens.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
synth="$here/../../../../scripts/synth_contour.py"
cd "$here"
python3 "$synth" golden1 --random 5 --seed 1 >/dev/null
python3 "$synth" golden2 --duration 3 --fb 90 --phrase -0.4:0.5 --accent 0.5:0.8:0.4 \
  --accent 1.6:1.9:0.3 --unvoiced 0:0.3 --unvoiced 2.7:3 --gap 1.2:1.26 --seed 2
python3 "$synth" golden3 --random 6 --seed 5 --alpha 3 >/dev/null
rm -f golden*_true.PAC
if [ -n "${CONTURON:-}" ]; then
  run() {  # name, then the arguments after the file name
    local name=$1; shift
    local dir; dir=$(mktemp -d)
    cp "$name.f0_ascii" "$here/../../../../extract/accent1Hz.fir" "$dir"
    (cd "$dir" && "$CONTURON" "$name.f0_ascii" "$@" </dev/null >"$name.out" 2>&1)
    mkdir -p golden
    cp "$dir/$name.PAC" "$dir/$name.4.txt" "$dir/$name.out" golden/
    cp "$dir/interpolation.txt" "golden/$name.log"
    rm -rf "$dir"
  }
  run golden1 0 4 0.000001 auto 2
  run golden2 0 4 0.0001 90 2
  run golden3 0 4 0.000001 auto 3
fi
