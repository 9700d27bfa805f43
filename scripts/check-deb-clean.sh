#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12: makes a minimal root with mmdebstrap
# (debootstrap when mmdebstrap is missing; installed with apt-get when neither is there),
# runs "apt-get install ./pitchwright_*.deb" in it, which fetches the dependencies from the
# mirror, and runs the installed toolkit there as an unprivileged user: every program
# finds its libraries, Conturon --version, a full Conturon run (its filter from
# /usr/share/pitchwright), pacconv, a headless Pitchwright --figure and --snapshot of
# examples/speech.wav, and the Python module.
#   sudo bash scripts/check-deb-clean.sh [FILE.deb]
# Without FILE.deb it takes the newest build-deb/pitchwright_*.deb, and makes one with
# scripts/package-deb.sh when there is none. Root only (chroot and mounts). It downloads
# some 200 MB and takes a minute or more, so CI does not run it (.ci/run leaves it out);
# PITCHWRIGHT_SKIP_CLEAN_INSTALL=1 skips it where a job calls it anyway. DEBIAN_MIRROR
# names another mirror (default http://deb.debian.org/debian); KEEP_ROOT=1 keeps the root.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${PITCHWRIGHT_SKIP_CLEAN_INSTALL:-0}" = 1 ]; then
  echo "clean install check skipped (PITCHWRIGHT_SKIP_CLEAN_INSTALL=1)"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "check-deb-clean.sh: run as root (it uses chroot): sudo bash $0 $*" >&2
  exit 2
fi
start=$SECONDS
phase() { echo "== $1 ($((SECONDS - start)) s)"; }

deb=${1:-}
if [ -z "$deb" ]; then
  deb=$(ls -t build-deb/pitchwright_*.deb 2>/dev/null | head -n 1 || true)
  if [ -z "$deb" ]; then
    bash scripts/package-deb.sh
    deb=$(ls -t build-deb/pitchwright_*.deb | head -n 1)
  fi
fi
[ -f "$deb" ] || { echo "check-deb-clean.sh: no package $deb" >&2; exit 2; }
echo "package: $deb"

if ! command -v mmdebstrap >/dev/null && ! command -v debootstrap >/dev/null; then
  apt-get install -y mmdebstrap
fi

mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/pitchwright-clean.XXXXXX)
cleanup() {
  for m in "$root/dev/pts" "$root/dev" "$root/proc"; do
    if mountpoint -q "$m" 2>/dev/null; then umount -l "$m"; fi
  done
  if [ "${KEEP_ROOT:-0}" = 1 ]; then
    echo "root kept: $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

phase "clean Debian 12 root in $root from $mirror"
# The sources of a fresh installation: the release, its updates and the security archive.
if command -v mmdebstrap >/dev/null; then
  mmdebstrap --variant=apt --quiet bookworm "$root" \
    "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main"
else
  debootstrap --variant=minbase bookworm "$root" "$mirror"
  printf '%s\n' "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main" \
    >"$root/etc/apt/sources.list"
fi
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

name=$(basename "$deb")
cp "$deb" "$root/tmp/$name"
phase "apt-get install ./$name"
in_root apt-get update -q
in_root env -C /tmp DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$name"
in_root dpkg-query -W -f '${Package} ${Version} ${Status}\n' pitchwright

phase "the installed toolkit, as nobody, in /tmp/run"
fail=0
run=$root/tmp/run
mkdir "$run"
cp examples/speech.wav examples/speech.f0_ascii examples/speech.PAC "$run/"
cp examples/speech.f0_ascii "$run/take.f0_ascii"
chown -R nobody "$run"
as_nobody() {
  chroot "$root" /usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups \
    /usr/bin/env -i -C /tmp/run PATH=/usr/bin:/bin HOME=/tmp/run QT_QPA_PLATFORM=offscreen "$@"
}
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    fail=1
  fi
}
# Every program of the package finds the libraries it needs.
missing=$(in_root sh -c 'dpkg -L pitchwright | while read -r f; do
  [ -f "$f" ] && head -c 4 "$f" | grep -q ELF && ldd "$f" | sed -n "s|^|$f: |; /not found/p"
done' || true)
check "every program and the Python module find their libraries" test -z "$missing"
[ -z "$missing" ] || echo "$missing"
check "Conturon --version" as_nobody Conturon --version
check "Conturon run (filter from /usr/share/pitchwright)" \
  as_nobody Conturon --quiet take.f0_ascii 0 4 0.0001 auto 2
check "Conturon wrote take.PAC" test -s "$run/take.PAC"
check "pacconv --json" as_nobody pacconv --json take.PAC
check "pacconv wrote take.commands.json" grep -q '"accents"' "$run/take.commands.json"
check "Pitchwright --figure speech.pdf" as_nobody Pitchwright speech.wav --figure speech.pdf
check "the figure is a PDF" sh -c "head -c 5 '$run/speech.pdf' | grep -q '%PDF-'"
check "Pitchwright --snapshot window.png" \
  as_nobody Pitchwright speech.wav --snapshot window.png --size 800x600
check "the snapshot is a PNG" sh -c "head -c 8 '$run/window.png' | grep -q PNG"
check "Python module" as_nobody python3 -c \
  'import pitchwright as pw; r = pw.extract(pw.read_f0_ascii("speech.f0_ascii")); print(len(r.phrases), "phrase and", len(r.accents), "accent commands")'
check "man Conturon" test -s "$root/usr/share/man/man1/Conturon.1.gz"

phase "done"
if [ "$fail" = 0 ]; then
  echo "the package installs and runs on a clean Debian 12 ($((SECONDS - start)) s)"
fi
exit "$fail"
