#!/usr/bin/env bash
# Remakes the speech contours of this folder: espeak-ng speech, Praat pitch, f0_ascii
# (scripts/speech_contour.py). Only the f0_ascii files are kept.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../../../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make() {  # name voice pitch text
  python3 "$root/scripts/speech_contour.py" "$work/$1" "$4" --voice "$2" --pitch "$3" >/dev/null
  cp "$work/$1.f0_ascii" "$here/$1.f0_ascii"
}
make en-fox en-us 50 "The quick brown fox jumps over the lazy dog, and then it runs back home to sleep."
make en-high en-us 80 "Would you like a cup of tea? I think it is time for a break."
make de-nordwind de 40 "Einst stritten sich Nordwind und Sonne, wer von ihnen beiden wohl der Stärkere wäre."
make fr-short fr 50 "Bonjour. Il fait beau aujourd'hui."
