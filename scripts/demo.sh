#!/usr/bin/env bash
# Installs what is needed, builds, and runs Conturon on the bundled example contour.
# The results land in out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
mkdir -p out/demo
cp examples/speech.f0_ascii out/demo/
cp build/extract/accent1Hz.fir out/demo/ 2>/dev/null || true
cd out/demo
../../build/extract/Conturon speech.f0_ascii 0 4 0.0001 auto 2
echo "Commands written to out/demo/speech.PAC:"
cat speech.PAC
