#!/usr/bin/env bash
# Remakes the synthetic contours of this folder (scripts/synth_contour.py --random): one
# per seed, of the length given beside it. Only the f0_ascii files are kept.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../../../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for pair in 1:3 2:4 3:6 4:8 5:10 6:12 7:14 8:16 9:25 10:40; do
  seed=${pair%%:*} seconds=${pair##*:}
  name=random-${seconds}s-seed${seed}
  python3 "$root/scripts/synth_contour.py" "$work/$name" --random "$seconds" --seed "$seed" >/dev/null
  cp "$work/$name.f0_ascii" "$here/$name.f0_ascii"
done
