#!/usr/bin/env bash
# Installs the build into a temporary prefix, makes it read-only and runs every installed
# program from another folder, as an unprivileged user when run as root: --help and
# --version of each, a Conturon run that finds its filter in share/pitchwright, pacconv on
# its PAC file, the Python module, and the editor's Auto Pac (AUTO_PAC: its code without the window, given
# the installed bin/ as the editor's folder) through the installed Contura and Conturon.
#   check-install.sh BUILD_DIR SOURCE_DIR AUTO_PAC
set -euo pipefail
build=$1
source=$2
auto_pac=$3
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
chmod -R a-w "$prefix"
chmod a+rx "$tmp"
work=$tmp/work
mkdir "$work"
cp "$source/tests/data/extract/initial/declarative.f0_ascii" "$work/take.f0_ascii"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env)
fi
run() {
  (cd "$work" && "${as_user[@]}" env QT_QPA_PLATFORM=offscreen HOME="$work" \
    XDG_STATE_HOME="$work/state" "$@")
}

fail=0
for p in Conturon Contura Conturon-earlier tierconv wav2f0 pwresynth Pitchwright pacconv conturon-batch; do
  [ -e "$prefix/bin/$p" ] || { echo "not installed: $p"; fail=1; continue; }
  out=$(run "$prefix/bin/$p" --help) || { echo "$p --help failed"; fail=1; }
  case $out in [Uu]sage:*) ;; *) echo "$p --help printed no usage"; fail=1 ;; esac
  v=$(run "$prefix/bin/$p" --version) || { echo "$p --version failed"; fail=1; }
  case $v in *" 0."* | *" "[1-9]*) ;; *) echo "$p --version: $v"; fail=1 ;; esac
  [ -e "$prefix/share/man/man1/$p.1.gz" ] || { echo "no man page: $p"; fail=1; }
done
if ! run "$prefix/bin/Conturon" --quiet take.f0_ascii 0 4 0.0001 auto 2 >"$tmp/out"; then
  echo "installed Conturon failed:"; cat "$tmp/out"; fail=1
fi
grep -q '^\*\*\*\*\*\*\*total_delta' "$tmp/out" || { echo "no final line"; fail=1; }
[ -s "$work/take.PAC" ] || { echo "no PAC file"; fail=1; }
# pacconv on the installed Conturon's PAC file.
if ! run "$prefix/bin/pacconv" --tsv --json take.PAC >"$tmp/pacconv" 2>&1; then
  echo "installed pacconv failed:"; cat "$tmp/pacconv"; fail=1
fi
grep -q '^phrase' "$work/take.commands.tsv" 2>/dev/null || { echo "pacconv: no phrase rows"; fail=1; }
grep -q '"accents"' "$work/take.commands.json" 2>/dev/null || { echo "pacconv: no JSON"; fail=1; }

# Auto Pac on a recording in a folder of the user's: Contura (the dialog's default), then
# Conturon; the PAC file and the log x.interpolation.txt go beside the recording.
cp "$auto_pac" "$tmp/auto_pac"
chmod a+rx "$tmp/auto_pac"
rec=$work/rec
mkdir "$rec"
cp "$source/examples/speech.wav" "$source/examples/speech.f0_ascii" "$rec/"
[ "$(id -u)" -ne 0 ] || chown -R nobody "$rec"
log=$rec/speech.interpolation.txt
size=0
for mode in "" --conturon; do
  if ! out=$(run "$tmp/auto_pac" "$prefix/bin" "$rec/speech.wav" $mode); then
    echo "Auto Pac ${mode:-(Contura)} failed: $out"; fail=1
  fi
  case $out in "loaded "[1-9]*" phrase and "[1-9]*" accent commands") ;; *) echo "Auto Pac: $out"; fail=1 ;; esac
  [ -s "$rec/speech.PAC" ] || { echo "Auto Pac wrote no speech.PAC"; fail=1; }
  rm -f "$rec/speech.PAC"
  # Each run appends its log, which ends with the final line.
  grown=$(stat -c %s "$log" 2>/dev/null || echo 0)
  [ "$grown" -gt "$size" ] && tail -n 1 "$log" | grep -q '^\*\*\*\*\*\*\*total_delta' ||
    { echo "Auto Pac ${mode:-(Contura)}: no log beside the recording"; fail=1; }
  size=$grown
done
# A recording in a folder the user cannot write: the extraction's own error line is shown,
# no PAC file is loaded, and the log goes to the state folder.
ro=$work/ro
mkdir "$ro"
cp "$source/examples/speech.f0_ascii" "$ro/"
chmod a-w "$ro"
if out=$(run "$tmp/auto_pac" "$prefix/bin" "$ro/speech.wav"); then
  echo "Auto Pac in a read-only folder reported success: $out"; fail=1
fi
case $out in *"It said: "*"No commands were loaded.") ;; *) echo "Auto Pac, read-only folder: $out"; fail=1 ;; esac
[ -s "$work/state/pitchwright/interpolation.txt" ] || { echo "Auto Pac: no log in the state folder"; fail=1; }
chmod u+w "$ro"

# The Python module, when built, from the installed package folder (lib/python3.X/ under a
# prefix other than /usr).
python_dir=$(find "$prefix/lib" -maxdepth 3 -type d -path "*/dist-packages/pitchwright" 2>/dev/null | head -n 1 || true)
if [ -n "$python_dir" ]; then
  if ! out=$(run env PYTHONPATH="$(dirname "$python_dir")" /usr/bin/python3 -c \
    'import pitchwright as pw; r = pw.extract(pw.read_f0_ascii("take.f0_ascii")); print(len(r.accents))' 2>&1); then
    echo "installed Python module failed: $out"; fail=1
  fi
fi

for f in share/applications/pitchwright.desktop share/icons/hicolor/scalable/apps/pitchwright.svg \
  share/pitchwright/accent1Hz.fir share/pitchwright/conturon-batch-job share/doc/pitchwright/copyright; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; fail=1; }
done
[ "$fail" = 0 ] && echo "installed toolkit works from a read-only prefix"
exit "$fail"
