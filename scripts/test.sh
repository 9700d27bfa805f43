#!/usr/bin/env bash
# Installs what is needed, builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --dev
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
