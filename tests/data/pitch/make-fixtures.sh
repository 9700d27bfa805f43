#!/usr/bin/env bash
# Writes the Pitch fixtures of the conversion tests with Praat (run from any folder): the
# pitch of 0.6 s of tests/data/wav/speech-en.wav with Praat's automatic time step
# (0.75 / 85 Hz = 8.8 ms, first frame at 0.0207 s) in the text, short text, binary and
# UTF-16 forms, and with a 5 ms step starting late; the PitchTier of the 8.8 ms pitch in
# the text, short text and binary forms.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/pitch.praat" <<PRAAT
Read from file: "$here/../wav/speech-en.wav"
Extract part: 0.5, 1.1, "rectangular", 1, "no"
sound = selected ("Sound")
To Pitch: 0, 85, 600
Save as text file: "$here/auto-step.Pitch"
Save as short text file: "$here/auto-step-short.Pitch"
Save as binary file: "$here/auto-step-binary.Pitch"
Down to PitchTier
Save as text file: "$here/auto-step.PitchTier"
Save as short text file: "$here/auto-step-short.PitchTier"
Save as binary file: "$here/auto-step-binary.PitchTier"
selectObject: sound
To Pitch: 0.005, 75, 500
Save as text file: "$here/step-5ms.Pitch"
Text writing preferences: "UTF-16"
selectObject: sound
To Pitch: 0, 85, 600
Save as text file: "$here/auto-step-utf16.Pitch"
PRAAT
praat --no-pref-files --run "$tmp/pitch.praat"
