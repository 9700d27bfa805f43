#!/usr/bin/env bash
# Writes the WAV fixtures of the editor tests with sox and espeak-ng (run from any folder).
# Every file has the plain 44-byte header ("fmt " of 16 bytes, then "data").
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# Exactly 16000 samples at 16000 Hz.
sox -D -n -r 16000 -b 16 -c 1 "$here/tone-220hz-1s.wav" synth 1 sine 220 vol 0.5
# 8-bit unsigned samples.
sox -D -n -r 8000 -b 8 -e unsigned-integer -c 1 "$here/tone-8bit.wav" synth 0.1 sine 440
# Two channels.
sox -D -n -r 16000 -b 16 -c 2 "$here/stereo.wav" synth 0.1 sine 440
# A sawtooth whose F0 steps from 110 Hz to 220 Hz at 0.5 s.
sox -D -n -r 16000 -b 16 -c 1 "$tmp/a.wav" synth 0.5 sawtooth 110 vol 0.5
sox -D -n -r 16000 -b 16 -c 1 "$tmp/b.wav" synth 0.5 sawtooth 220 vol 0.5
sox "$tmp/a.wav" "$tmp/b.wav" "$here/f0-step-110-220-at-0.5s.wav"
# Speech.
espeak-ng -v en-us -s 150 -w "$tmp/speech.wav" "The quick brown fox jumps over the lazy dog."
sox -D "$tmp/speech.wav" -r 16000 -b 16 -c 1 "$here/speech-en.wav"
# Praat's pitch of the speech (the reference of the tracker's agreement test).
cat >"$tmp/pitch.praat" <<PRAAT
Read from file: "$here/speech-en.wav"
To Pitch: 0.01, 80, 400
Save as text file: "$here/speech-en.Pitch"
PRAAT
praat --no-pref-files --run "$tmp/pitch.praat"
