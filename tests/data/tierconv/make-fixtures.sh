#!/usr/bin/env bash
# Writes the TextGrid fixtures of the tierconv tests with Praat (run from any folder).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$(mktemp --suffix=.praat)"
trap 'rm -f "$script"' EXIT
cat >"$script" <<PRAAT
# Two interval tiers with a point tier between them.
Create TextGrid: 0, 1.2, "words marks syllables", "marks"
Insert boundary: 1, 0.31
Insert boundary: 1, 0.74
Set interval text: 1, 2, "abc def"
Insert point: 2, 0.5, "p"
Insert boundary: 3, 0.4
Insert boundary: 3, 0.9
Set interval text: 3, 1, "   "
Set interval text: 3, 2, "a b  c"
Save as text file: "$here/two-tiers-point-between.TextGrid"
# A non-ASCII label: the TextGrid is then written as UTF-16.
Create TextGrid: 0, 1, "words", ""
Insert boundary: 1, 0.5
Set interval text: 1, 1, "Grüße"
Set interval text: 1, 2, "日本"
Save as text file: "$here/non-ascii-utf16.TextGrid"
# One grid in the three forms: a point tier first, a doubled quote, a label of two lines,
# times that single precision cannot hold and one with nine decimals. The text forms are
# UTF-16 for its non-ASCII label.
Create TextGrid: 0, 1300, "marks words", "marks"
Insert point: 1, 0.5, "p"
Insert boundary: 2, 0.123456789
Insert boundary: 2, 1234.567891
Set interval text: 2, 1, "say ""hi"""
Set interval text: 2, 2, "two" + newline$ + "lines"
Set interval text: 2, 3, "Grüße"
Save as text file: "$here/every-form-long.TextGrid"
Save as short text file: "$here/every-form-short.TextGrid"
Save as binary file: "$here/every-form-binary.TextGrid"
# Short text in ASCII (UTF-8).
Create TextGrid: 0, 1.2, "words", ""
Insert boundary: 1, 0.31
Set interval text: 1, 1, "a b"
Save as short text file: "$here/short-ascii.TextGrid"
PRAAT
praat --no-pref-files --run "$script"
# The same grid with other line ends.
sed 's/$/\r/' "$here/two-tiers-point-between.TextGrid" >"$here/crlf-endings.TextGrid"
tr '\n' '\r' <"$here/two-tiers-point-between.TextGrid" >"$here/cr-only-endings.TextGrid"
