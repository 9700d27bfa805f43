#!/usr/bin/env bash
# Installs what is needed, builds, and runs Conturon on the bundled example contour: a
# full run, from the contour to its commands. The results land in out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_TESTING=OFF bash scripts/build.sh
rm -rf out/demo
mkdir -p out/demo
cp examples/speech.f0_ascii out/demo/
cp build/extract/accent1Hz.fir out/demo/ 2>/dev/null || true
cd out/demo
../../build/extract/Conturon speech.f0_ascii 0 4 0.0001 auto 2 </dev/null
echo "Per-frame table: out/demo/speech.4.txt ($(wc -l <speech.4.txt) frames); log: out/demo/interpolation.txt"
echo "Commands in out/demo/speech.PAC:"
cat speech.PAC
