#!/usr/bin/env bash
# Benchmark and accuracy of the built-in pitch tracker on about 70 s of espeak-ng speech
# (several voices): seconds of computing per second of audio, and agreement with Praat's
# pitch (To Pitch 0.01 80 400): voicing decision error and gross pitch error.
# Work files go to out/bench-pitch/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
out=out/bench-pitch
mkdir -p "$out"
text="When the sunlight strikes raindrops in the air, they act as a prism and form a rainbow.
The rainbow is a division of white light into many beautiful colours. These take the shape
of a long round arch, with its path high above, and its two ends apparently beyond the
horizon. There is, according to legend, a boiling pot of gold at one end. People look, but
no one ever finds it. When a man looks for something beyond his reach, his friends say he
is looking for the pot of gold at the end of the rainbow."
parts=()
i=0
for voice in en-us en-gb en-us+f3 en-gb+m3 en-us+f4 en-gb+f2; do
  espeak-ng -v "$voice" -s 150 -w "$out/part$i.wav" "$text"
  parts+=("$out/part$i.wav")
  i=$((i + 1))
done
sox "${parts[@]}" -r 16000 -b 16 -c 1 "$out/speech.wav"
rm -f "${parts[@]}"
cat >"$out/pitch.praat" <<PRAAT
Read from file: "$PWD/$out/speech.wav"
To Pitch: 0.01, 80, 400
Save as text file: "$PWD/$out/speech.Pitch"
PRAAT
praat --no-pref-files --run "$out/pitch.praat"
build/wav2f0/wav2f0 "$out/speech.wav" "$out/speech.f0_ascii"
echo "== agreement with Praat =="
python3 scripts/pitch_agreement.py "$out/speech.Pitch" "$out/speech.f0_ascii"
echo "== speed =="
build/bench/pitch_tracker_bench "$out/speech.wav" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
