#!/usr/bin/env bash
# Installs the build into a temporary prefix, makes it read-only and runs every installed
# program from another folder, as an unprivileged user when run as root: --help and
# --version of each, and a Conturon run that finds its filter in share/pitchwright.
#   check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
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
run() { (cd "$work" && "${as_user[@]}" env QT_QPA_PLATFORM=offscreen HOME="$work" "$@"); }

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
for f in share/applications/pitchwright.desktop share/icons/hicolor/scalable/apps/pitchwright.svg \
  share/pitchwright/accent1Hz.fir share/pitchwright/conturon-batch-job share/doc/pitchwright/copyright; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; fail=1; }
done
[ "$fail" = 0 ] && echo "installed toolkit works from a read-only prefix"
exit "$fail"
