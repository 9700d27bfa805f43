#!/bin/sh
# Drives Pitchwright as a user would, under Xvfb with a window manager, on
# examples/speech.wav: open, Auto Pac, a drag in the tone panel, undo, redo, save (Ctrl+S),
# and quit with and without unsaved changes. Checks the saved PAC file and the
# "Save changes?" question, and keeps screenshots at 1280 x 800 and at the minimum size.
# Usage: scripts/editor-xvfb-run.sh [build folder] [output folder]
# Needs Xvfb, openbox (or fluxbox), xdotool, xwininfo, xprop and ImageMagick; skips (status 77)
# without them, so CI may leave it out.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-$(mktemp -d /tmp/pitchwright-xvfb.XXXXXX)}
app=$build/editor/view/Pitchwright
for tool in Xvfb xdotool import convert xwininfo xprop; do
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

# A drag of the selected tone command's corner (the first one after Auto Pac), upwards;
# then undo and redo. The corner is found where it is drawn: the star of the selection
# colour (#0055FF) farthest from the zero line at the command's left edge, in the plot of
# the tone panel (client rectangle 60, H-351 .. W-110, H-251 of the layout).
cp "$work/speech.PAC" "$work/auto.PAC"
import -window "$main" "$work/client.png"
plotTop=$((H - 351)); plotBottom=$((H - 251)); zeroY=$(((plotTop + plotBottom) / 2))
corner=$(convert "$work/client.png" -crop "$((W - 170))x100+60+$plotTop" +repage txt:- |
  awk -v ox=60 -v oy="$plotTop" -v zero="$zeroY" '
    BEGIN { n = 0 }
    /#0055FF/ { split($1, p, /[,:]/); x[n] = p[1] + ox; y[n] = p[2] + oy; n++ }
    END {
      if (n == 0) exit 1
      left = x[0]; for (i = 0; i < n; i++) if (x[i] < left) left = x[i]
      far = -1
      for (i = 0; i < n; i++) if (x[i] <= left + 8) {
        d = y[i] - zero; if (d < 0) d = -d; if (d > far) { far = d; fy = y[i] } }
      sx = 0; sy = 0; m = 0
      for (i = 0; i < n; i++) if (x[i] <= left + 8 && (y[i] - fy) * (y[i] - fy) <= 49) {
        sx += x[i]; sy += y[i]; m++ }
      printf "%d %d\n", sx / m + 0.5, sy / m + 0.5
    }') || fail "no selected tone command drawn in the tone panel"
cornerX=${corner% *}; cornerY=${corner#* }
echo "tone corner at client $cornerX, $cornerY" > "$out/drag.txt"
xdotool mousemove --window "$main" "$cornerX" "$cornerY"
sleep 0.2
xdotool mousedown 1
for step in 5 10 15 20 25; do
  xdotool mousemove --window "$main" "$cornerX" $((cornerY - step))
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5
shot after-drag
case $(title) in *' *'*) ;; *) fail "the drag made no change: $(title)" ;; esac
xdotool key ctrl+z; sleep 0.5
case $(title) in *' *'*) fail "undo left the unsaved mark: $(title)" ;; esac
xdotool key ctrl+shift+z; sleep 0.5
case $(title) in *' *'*) ;; *) fail "redo brought no change back: $(title)" ;; esac

# Save: Ctrl+S asks for the name (speech.PAC proposed; Return keeps it), then whether to
# replace the PAC file Auto Pac wrote (Yes, Alt+Y); the file is written and the mark goes.
xdotool key ctrl+s
sleep 1.5
ls "$work" > "$out/files-after-save.txt"
unsaved() { case $(title) in *' *'*) return 0 ;; *) return 1 ;; esac; }
if unsaved; then shot save-as; xdotool key Return; sleep 1; fi
if unsaved; then shot overwrite-question; xdotool key alt+y; sleep 1; fi
unsaved && fail "still unsaved after Ctrl+S: $(title)"
cmp -s "$work/speech.PAC" "$work/auto.PAC" && fail "the saved PAC file is Auto Pac's"
head -n 1 "$work/speech.PAC" | grep -q speech || fail "the saved PAC file has no header"
cp "$work/speech.PAC" "$out/saved.PAC"

# Quit without changes: no question, the program ends.
xdotool key Escape
sleep 1
if kill -0 "$appPid" 2>/dev/null; then
  xdotool search --onlyvisible --name '^Pitchwright$' >/dev/null && shot unexpected-question
  fail "Escape without changes did not quit"
fi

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
# The question is a box of its own named "Pitchwright" (the main window's name holds the
# recording's path as well).
xdotool key Escape; sleep 1
xdotool search --onlyvisible --name '^Pitchwright$' >/dev/null || fail "Escape with changes asked nothing"
shot save-changes-question
xdotool key Escape; sleep 1   # Cancel
kill -0 "$appPid" 2>/dev/null || fail "Cancel on \"Save changes?\" quit"
case $(title) in *' *'*) ;; *) fail "Cancel lost the unsaved mark: $(title)" ;; esac

# The minimum size: the program starts maximized, so a double click on the title bar (the
# window manager's toggle) restores it first; the window manager keeps the program's
# minimum when asked for less.
# xwininfo's absolute corner is the client's (xdotool getwindowgeometry counts the frame
# twice under openbox); the title bar is the frame's top extent above it.
absX=$(xwininfo -id "$main" | awk '/Absolute upper-left X:/ {print $4}')
absY=$(xwininfo -id "$main" | awk '/Absolute upper-left Y:/ {print $4}')
frameTop=$(xprop -id "$main" _NET_FRAME_EXTENTS | awk -F', ' '{print $3}')
xdotool mousemove $((absX + W / 2)) $((absY - ${frameTop:-20} / 2))
sleep 0.3
xdotool click --repeat 2 --delay 80 1
sleep 1
xdotool windowsize --sync "$main" 600 400 2>/dev/null || true
sleep 1
xwininfo -id "$main" | awk '/Width:|Height:/' > "$out/minimum-size.txt"
mw=$(awk '/Width:/ {print $2}' "$out/minimum-size.txt")
mh=$(awk '/Height:/ {print $2}' "$out/minimum-size.txt")
[ "$mw" -lt 1000 ] || fail "the window was not made smaller: ${mw} x ${mh}"
[ "$mw" -ge 880 ] && [ "$mh" -ge 630 ] || fail "the window is below its minimum: ${mw} x ${mh}"
shot minimum-size
import -window "$main" "$out/minimum-size-window.png"

# Quit with changes, Discard: the program ends and the saved PAC file stays as it was.
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key Escape; sleep 1
xdotool search --onlyvisible --name '^Pitchwright$' >/dev/null || fail "Escape with changes asked nothing"
shot discard-question
xdotool key Tab space; sleep 1   # from Save to Discard
kill -0 "$appPid" 2>/dev/null && fail "Discard on \"Save changes?\" did not quit"
cmp -s "$work/speech.PAC" "$out/saved.PAC" || fail "Discard changed the saved PAC file"
echo "done: screenshots and the saved PAC in $out"
