#!/usr/bin/env bash
# Configures and builds the project into build/ (warnings are errors when CI=true; the
# tests are left out with BUILD_TESTING=OFF, which the user install set needs).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
testing=()
if [ -n "${BUILD_TESTING:-}" ]; then testing=(-DBUILD_TESTING="$BUILD_TESTING"); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS="$werror" \
  "${testing[@]}" >/dev/null
cmake --build build -j"$(nproc)"
