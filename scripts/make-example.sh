#!/usr/bin/env bash
# Remakes the bundled example recording and its contour in examples/: speech from
# espeak-ng, resampled to 16 kHz mono 16-bit by sox (without dither, so that a remake
# gives the same samples), a Pitch object from Praat
# (To Pitch 0.01 80 400, Smooth 10, written as text) and the f0_ascii contour converted
# from it by wav2f0; then examples/speech.PAC from a full run of the Conturon in build/
# (both built first with scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
text="Phoneticians study the melody of speech. Every sentence rises and falls in its own way."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
espeak-ng -v en-us -s 140 -p 50 -w "$work/raw.wav" "$text"
sox -D "$work/raw.wav" -r 16000 -b 16 -c 1 "$work/speech.wav"
cat >"$work/pitch.praat" <<'PRAAT'
form Pitch
  sentence wav
  sentence out
endform
Read from file... 'wav$'
To Pitch... 0.01 80 400
Smooth... 10
Write to text file... 'out$'
PRAAT
praat --no-pref-files --run "$work/pitch.praat" "$work/speech.wav" "$work/speech.Pitch"
build/wav2f0/wav2f0 "$work/speech.Pitch" "$work/speech.f0_ascii" >/dev/null
mkdir -p examples
cp "$work/speech.wav" "$work/speech.Pitch" "$work/speech.f0_ascii" examples/
conturon="$PWD/build/extract/Conturon"
(cd "$work" && cp "$(dirname "$conturon")/accent1Hz.fir" . &&
  "$conturon" speech.f0_ascii 0 4 0.0001 auto 2 >/dev/null)
cp "$work/speech.PAC" examples/
