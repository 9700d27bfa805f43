#!/usr/bin/env bash
# Writes the contours of the refined-mode tests (with the true commands of those made
# from random commands, NAME_true.PAC) and, with CONTURON set to a Conturon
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
# Contours with known commands for the accuracy tests (as scripts/eval_extraction.py makes
# them: the short ones of its first files), without and with falls.
python3 "$synth" plain1 --random 4.6 --seed 1001 --fb 115.9 >/dev/null
python3 "$synth" plain2 --random 6.5 --seed 1010 --fb 185.4 >/dev/null
python3 "$synth" plain3 --random 4.1 --seed 1011 --fb 178.4 >/dev/null
python3 "$synth" plain4 --random 5.1 --seed 1014 --fb 160.8 >/dev/null
python3 "$synth" falls1 --random 5.5 --seed 2003 --fb 173.5 --falls 0.3 >/dev/null
python3 "$synth" falls2 --random 6.1 --seed 2008 --fb 125.1 --falls 0.3 >/dev/null
python3 "$synth" falls3 --random 5.3 --seed 2017 --fb 85.9 --falls 0.3 >/dev/null
# A long weak accent (400 ms, Aa 0.08) between two strong ones.
python3 "$synth" long_weak_accent --duration 3.2 --fb 110 --phrase -0.3:0.45 \
  --accent 0.45:0.7:0.35 --accent 1.2:1.6:0.08 --accent 2.1:2.35:0.3 --unvoiced 0:0.1 \
  --unvoiced 2.9:3.2 --noise 0.01 --seed 3 >/dev/null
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
