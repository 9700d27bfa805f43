#!/usr/bin/env bash
# Remakes the contours of tests/data/extract/initial/: synthetic contours from known
# commands (with their true commands in *_true.PAC) and espeak-ng speech whose F0 Praat
# computed (To Pitch 0.01 80 400, Smooth 10).
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/data/extract/initial
mkdir -p "$out"
synth=scripts/synth_contour.py

# One phrase, three accents, two consonant gaps.
$synth "$out/declarative" --duration 3 --fb 80 --phrase -0.3:0.5 \
  --accent 0.55:0.80:0.4 --accent 1.30:1.55:0.3 --accent 2.10:2.40:0.25 \
  --unvoiced 0:0.3 --unvoiced 2.7:3 --gap 1.0:1.05 --gap 1.8:1.84 --noise 0.005 --seed 1
# Two phrases around a 0.5 s pause; the second phrase command lies 1/alpha before its end.
$synth "$out/two_phrases" --duration 5 --fb 100 --phrase -0.3:0.5 --phrase 2.3:0.4 \
  --accent 0.6:0.9:0.35 --accent 1.5:1.8:0.3 --accent 3.2:3.5:0.4 --accent 4.0:4.3:0.25 \
  --unvoiced 0:0.3 --unvoiced 2.3:2.8 --unvoiced 4.7:5 --gap 1.15:1.2 --gap 3.8:3.86 \
  --noise 0.005 --seed 2
# Eight seconds of phrases, accents, gaps and pauses.
$synth "$out/random8" --random 8 --seed 7 >/dev/null

# The true command files name themselves by their path: keep only the base name.
for f in "$out"/*_true.PAC; do
  base=$(basename "$f" .PAC)
  sed -i "1s|.*|$base|" "$f"
done

# Speech.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 scripts/speech_contour.py "$work/question" "Did you really see the blue car yesterday?" \
  --voice en-us --rate 140 --pitch 50
python3 scripts/speech_contour.py "$work/statement" \
  "The weather in the mountains changes quickly in spring." --voice en-gb --rate 150 --pitch 70
cp "$work/question.f0_ascii" "$work/statement.f0_ascii" "$out/"
