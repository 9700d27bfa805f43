#!/usr/bin/env bash
# Remakes docs/figure.png (and docs/figure.pdf) from the bundled example: the F0 panel with
# the model of examples/speech.PAC, the accent and phrase commands below.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
editor="${1:-$root/build/editor/view/Pitchwright}"
mkdir -p "$root/docs"
for ext in png pdf; do
  QT_QPA_PLATFORM=offscreen "$editor" "$root/examples/speech.wav" --pac "$root/examples/speech.PAC" \
    --figure "$root/docs/figure.$ext" --size 900x540 >/dev/null
done
echo "wrote $root/docs/figure.png and $root/docs/figure.pdf"
