#!/usr/bin/env bash
# Regenerates the recordings and Pitch files of this folder with espeak-ng, sox and
# the real Praat (batch mode): the Pitch files are what Praat writes for the editor's
# pitch request (10 ms step, 80-400 Hz, smoothed).
#   tone-step.wav   0.3 s silence, 0.5 s sawtooth 110 Hz, 0.5 s sawtooth 220 Hz
#   blue-line.wav   espeak-ng "a blue line", 16 kHz mono 16-bit
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sox -n -r 16000 -b 16 -c 1 "$tmp/sil.wav" trim 0 0.3
sox -n -r 16000 -b 16 -c 1 "$tmp/a.wav" synth 0.5 sawtooth 110 vol 0.5
sox -n -r 16000 -b 16 -c 1 "$tmp/b.wav" synth 0.5 sawtooth 220 vol 0.5
sox "$tmp/sil.wav" "$tmp/a.wav" "$tmp/b.wav" tone-step.wav

espeak-ng -v en-us -s 150 -w "$tmp/raw.wav" "a blue line"
sox "$tmp/raw.wav" -r 16000 -b 16 -c 1 blue-line.wav

cat > "$tmp/topitch.praat" <<'PRAAT'
form Pitch
  sentence Wav x
  sentence Out y
endform
Read from file... 'wav$'
To Pitch... 0.010000 80 400
Smooth... 10
Write to text file... 'out$'
PRAAT
for name in tone-step blue-line; do
  praat --no-pref-files --run "$tmp/topitch.praat" "$PWD/$name.wav" "$PWD/$name.Pitch"
done
