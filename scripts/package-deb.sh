#!/usr/bin/env bash
# Builds the Debian package with CPack in build-deb/ and checks it with lintian (installed
# when missing). With --install it also installs the package with apt-get (root, or sudo)
# and runs Conturon --version and a headless Pitchwright --snapshot from it.
#   bash scripts/package-deb.sh [--install]
# PITCHWRIGHT_MAINTAINER="Name <address>" names the package's maintainer (a placeholder
# otherwise). scripts/check-deb-clean.sh installs the package on a clean Debian 12.
# CI may skip this script for time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-deb
install_it=0
[ "${1:-}" = "--install" ] && install_it=1
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr ${PITCHWRIGHT_MAINTAINER:+"-DPROJECT_MAINTAINER=$PITCHWRIGHT_MAINTAINER"}
cmake --build "$build" -j"${JOBS:-5}"
(cd "$build" && cpack -G DEB)
deb=$(ls -t "$build"/pitchwright_*.deb | head -n 1)
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Depends\|Recommends\|Suggests/p'

if ! command -v lintian >/dev/null; then
  "${sudo_cmd[@]}" apt-get install -y lintian
fi
# Errors fail the script; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "lintian: no errors"

if [ "$install_it" = 1 ]; then
  "${sudo_cmd[@]}" apt-get install -y "./$deb"
  Conturon --version
  out=$(mktemp -d)
  QT_QPA_PLATFORM=offscreen Pitchwright --snapshot "$out/window.png" --size 640x480
  test -s "$out/window.png"
  echo "installed package runs: $out/window.png"
fi
