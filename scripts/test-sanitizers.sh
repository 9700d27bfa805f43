#!/usr/bin/env bash
# Builds the console programs and the Qt-free libraries with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs their tests (label "console").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --dev
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON \
      -DBUILD_EDITOR=OFF -DWARNINGS_AS_ERRORS="$werror" >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -L console
