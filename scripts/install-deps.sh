#!/usr/bin/env bash
# Installs what is needed to build and run the toolkit on Debian 12; with --dev also what
# development and CI need (tests, fuzzing, the ssh server of the batch tests, a locale).
#   bash scripts/install-deps.sh [--dev]
# Idempotent: quiet and quick when all packages are present.
set -euo pipefail

# What a user needs to build and run the toolkit.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev
  libgl1-mesa-dev libxkbcommon-dev
  qt6-qpa-plugins fonts-liberation
  libfftw3-dev libsndfile1-dev libsoxr-dev qt6-svg-dev
  praat
  parallel rsync openssh-client
  python3 python3-dev python3-numpy python3-scipy pybind11-dev
)
# What development and CI add: test tools, sanitizers and fuzzing, formatting, the
# example's tools, an ssh server for the batch's remote runs, and a decimal-comma locale.
dev_packages=(
  git libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth sox ffmpeg espeak-ng poppler-utils
  openssh-server time imagemagick python3-pytest
  slurm-wlm munge
  locales
)
dev=0
if [ "${1:-}" = "--dev" ]; then
  dev=1
  packages+=("${dev_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, so tests can show that numbers ignore the locale.
if [ "$dev" = 1 ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
