#!/usr/bin/env bash
# Writes the recording fixtures of the sound reader's tests with sox and ffmpeg (run from
# any folder): one short stereo sawtooth-and-noise signal in every kind of file the
# programs read. Each file is a few kilobytes; the tests compare them with Praat's reading.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$here"
rm -f -- *.wav *.aiff *.flac *.ogg *.opus *.mp3
# The source: 0.05 s, left a 150 Hz sawtooth, right a 230 Hz sine, at 44.1 kHz.
sox -D -n -r 44100 -b 32 -e floating-point -c 1 "$tmp/l.wav" synth 0.05 sawtooth 150 vol 0.6
sox -D -n -r 44100 -b 32 -e floating-point -c 1 "$tmp/r.wav" synth 0.05 sine 230 vol 0.4
sox -D -M "$tmp/l.wav" "$tmp/r.wav" "$tmp/src.wav"
src="$tmp/src.wav"
# sox: plain PCM of each width (24 and 32 bits get WAVE_FORMAT_EXTENSIBLE), float, A-law,
# mu-law, 8-bit unsigned, AIFF and FLAC.
sox -D "$src" -b 8 -e unsigned-integer pcm8-stereo.wav
sox -D "$src" -b 16 -e signed-integer pcm16-stereo-44100.wav
sox -D "$src" -b 24 -e signed-integer pcm24-extensible.wav
sox -D "$src" -b 32 -e signed-integer pcm32-extensible.wav
sox -D "$src" -b 32 -e floating-point float32.wav
sox -D "$src" -b 64 -e floating-point float64.wav
sox -D "$src" -c 1 -r 8000 -e a-law alaw-mono-8000.wav
sox -D "$src" -c 1 -r 8000 -e u-law mulaw-mono-8000.wav
sox -D "$src" -b 16 -r 48000 pcm16-48000.aiff
sox -D "$src" -b 16 -c 1 pcm16-mono.flac
sox -D "$src" -b 24 -r 96000 pcm24-96000.flac
# ffmpeg: a LIST chunk before the data, a BWF bext chunk, RF64, 24-bit mono.
ffmpeg -v error -y -i "$src" -c:a pcm_s16le -metadata title=fixture pcm16-list-chunk.wav
ffmpeg -v error -y -i "$src" -c:a pcm_s16le -write_bext 1 -metadata comment=fixture bwf-bext.wav
ffmpeg -v error -y -i "$src" -c:a pcm_s16le -rf64 always rf64.wav
ffmpeg -v error -y -i "$src" -ac 1 -c:a pcm_s24le pcm24-mono-ffmpeg.wav
# Coded forms (not compared sample by sample).
ffmpeg -v error -y -i "$src" -ac 1 -c:a libvorbis -q:a 3 vorbis-mono.ogg
ffmpeg -v error -y -i "$src" -ac 1 -ar 48000 -c:a libopus -b:a 32k opus-mono.opus
ffmpeg -v error -y -i "$src" -ac 1 -c:a libmp3lame -b:a 64k mp3-mono.mp3
