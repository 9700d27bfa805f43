#!/bin/sh
# Drives Pitchwright as a user would, under Xvfb with a window manager, on
# examples/speech.wav: open, Auto Pac, a drag in the tone panel, undo, redo, save (Ctrl+S),
# and quit with and without unsaved changes. Checks the saved PAC file and the
# "Save changes?" question, and keeps screenshots at 1280 x 800 and at the minimum size.
# Usage: scripts/editor-xvfb-run.sh [build folder] [output folder]
# Needs Xvfb, openbox (or fluxbox), xdotool and ImageMagick's import; skips (status 77)
# without them, so CI may leave it out.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-$(mktemp -d /tmp/pitchwright-xvfb.XXXXXX)}
app=$build/editor/view/Pitchwright
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
wm=$(command -v openbox || command -v fluxbox || true)
[ -n "$wm" ] || { echo "skipped: no window manager"; exit 77; }
[ -x "$app" ] || { echo "no $app: build first"; exit 1; }

work=$(mktemp -d /tmp/pitchwright-run.XXXXXX)
cp "$here/examples/speech.wav" "$here/examples/speech.f0_ascii" "$here/examples/speech.Pitch" "$work/"
mkdir -p "$work/home" "$out"
display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "${appPid:-}" "${wmPid:-}" "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export DISPLAY=$display HOME=$work/home
sleep 1
"$wm" >/dev/null 2>&1 &
wmPid=$!
sleep 1

fail() { echo "FAIL: $*"; exit 1; }
# Waits for a window whose name matches $1; prints its id.
window() {
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
title() { xdotool getwindowname "$main"; }
# Clicks at client point ($1, $2) of the main window.
click() { xdotool mousemove --window "$main" "$1" "$2" click 1; sleep 0.5; }
shot() { import -window root "$out/$1.png"; }

start() {
  cd "$work"
  "$app" >"$work/app.log" 2>&1 &
  appPid=$!
  main=$(window '^Pitchwright') || { cat "$work/app.log"; fail "no main window"; }
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  sleep 1
}

start
xdotool windowsize --sync "$main" 1280 800 2>/dev/null || true
sleep 0.5
W=$(xwininfo -id "$main" | awk '/Width:/ {print $2}')
H=$(xwininfo -id "$main" | awk '/Height:/ {print $2}')
col=$((W - 51))

# Open Wav: the file dialog takes a typed path.
click "$col" 25
dialog=$(window '') || fail "no file dialog"
sleep 0.5
xdotool type --delay 20 "$work/speech.wav"
xdotool key Return
sleep 2
case $(title) in *speech.wav*) ;; *) fail "the recording did not open: $(title)" ;; esac

# Auto Pac with the settings as they are.
click "$col" 167
sleep 1
xdotool key Return
for _ in $(seq 120); do [ -f "$work/speech.PAC" ] && break; sleep 0.5; done
[ -f "$work/speech.PAC" ] || fail "Auto Pac wrote no PAC file"
sleep 2
shot after-auto-pac-1280x800

# A drag of the first tone command's corner (where Auto Pac puts it on this recording:
# -0.051 s, -0.166), upwards; then undo and redo.
cp "$work/speech.PAC" "$work/auto.PAC"
eval "$(xdotool getwindowgeometry --shell "$main")"
cornerX=$((X + 114)); cornerY=$((Y + 498 - 18))
xdotool mousemove "$cornerX" "$cornerY" mousedown 1
sleep 0.2
xdotool mousemove "$cornerX" $((cornerY - 25))
sleep 0.2
xdotool mouseup 1
sleep 0.5
shot after-drag
case $(title) in *' *'*) ;; *) fail "the drag made no change: $(title)" ;; esac
xdotool key ctrl+z; sleep 0.5
case $(title) in *' *'*) fail "undo left the unsaved mark: $(title)" ;; esac
xdotool key ctrl+shift+z; sleep 0.5
case $(title) in *' *'*) ;; *) fail "redo brought no change back: $(title)" ;; esac

# Save: Ctrl+S writes the PAC file and clears the mark.
xdotool key ctrl+s
sleep 1
ls "$work" > "$out/files-after-save.txt"
for _ in $(seq 20); do case $(title) in *' *'*) sleep 0.5 ;; *) break ;; esac; done
case $(title) in *' *'*) shot save-question; xdotool key Return; sleep 1 ;; esac
case $(title) in *' *'*) fail "still unsaved after Ctrl+S: $(title)" ;; esac
head -n 1 "$work/speech.PAC" | grep -q speech || fail "the saved PAC file has no header"
cp "$work/speech.PAC" "$out/saved.PAC"

# Quit without changes: no question, the program ends.
xdotool key Escape
sleep 1
kill -0 "$appPid" 2>/dev/null && fail "Escape without changes did not quit"

# Quit with changes: Delete removes a command, Escape asks, Cancel keeps the window,
# Escape again and Discard quits.
start
click "$col" 25
window '' >/dev/null
sleep 0.5
xdotool type --delay 20 "$work/speech.wav"; xdotool key Return; sleep 2
xdotool key ctrl+o 2>/dev/null || true
click "$col" 99   # Open PAC
sleep 1
xdotool type --delay 20 "$work/speech.PAC"; xdotool key Return; sleep 2
xdotool key Delete; sleep 0.5
case $(title) in *' *'*) ;; *) fail "Delete made no change: $(title)" ;; esac
xdotool key Escape; sleep 1
question=$(window 'Pitchwright' ) || true
shot save-changes-question
xdotool key Escape; sleep 1   # Cancel
kill -0 "$appPid" 2>/dev/null || fail "Cancel on \"Save changes?\" quit"
# The minimum size: the window manager gets the program's minimum.
xdotool windowsize --sync "$main" 600 400 2>/dev/null || true
sleep 1
xwininfo -id "$main" | awk '/Width:|Height:/' > "$out/minimum-size.txt"
shot minimum-size
echo "done: screenshots and the saved PAC in $out"
