#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers (clang++, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS (default 30),
# several at once. Fails when any target finds a crash, a leak, a hang (10 s on one
# input) or an input that needs more than 2 GB.
#   scripts/fuzz.sh                 30 s per target (as CI does)
#   scripts/fuzz.sh 1800            30 min per target
#   scripts/fuzz.sh 600 wav pitch   only the named targets
# The corpus each run grows is kept in build-fuzz/fuzz-run/<target>/corpus, so later runs
# start from it; the seeds are fuzz/corpus/<target>/. A finding is saved beside it as
# crash-*, leak-*, timeout-* or oom-*: replay it with build-fuzz/fuzz/<target>_fuzzer FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
case "$seconds" in '' | *[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2 ;; esac

bash scripts/install-deps.sh --dev
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DBUILD_FUZZERS=ON -DBUILD_EDITOR=OFF -DBUILD_TESTING=OFF -DBUILD_CONTURON_EARLIER=OFF \
      >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

work=build-fuzz/fuzz-run
mkdir -p "$work"
# The harnesses write each input to a file: keep those files in memory when possible.
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_base/fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

run_target() {
  local t=$1 dir="$work/$1"
  mkdir -p "$dir/corpus" "$scratch/$t"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*
  TMPDIR="$scratch/$t" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "fuzz/corpus/$t" \
    >"$dir/log.txt" 2>&1 && echo 0 >"$dir/status" || echo $? >"$dir/status"
}

jobs_max=$(nproc)
echo "fuzzing ${#targets[@]} targets for ${seconds} s each, up to ${jobs_max} at once"
for t in "${targets[@]}"; do
  if [ ! -x "build-fuzz/fuzz/${t}_fuzzer" ]; then echo "no fuzz target $t" >&2; exit 2; fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  rm -f "$work/$t/status"
  run_target "$t" &
done
wait

passed=0
failed=0
for t in "${targets[@]}"; do
  status=$(cat "$work/$t/status" 2>/dev/null || echo 1)
  log="$work/$t/log.txt"
  execs=$(grep -a 'stat::number_of_executed_units' "$log" | awk '{print $2}' | tail -1 || true)
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    printf '%-16s ok      %12s executions\n' "$t" "${execs:-?}"
  else
    failed=$((failed + 1))
    printf '%-16s FAILED  (exit %s) %s\n' "$t" "$status" "$(ls "$work/$t" | grep -E '^(crash|leak|timeout|oom)-' | head -1)"
    grep -a -E 'ERROR|SUMMARY|runtime error|#[0-9]+ 0x' "$log" | head -30 | sed 's/^/    /'  || true
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
