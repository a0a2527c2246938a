#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them from their seed corpora in fuzz/corpus.
#   scripts/fuzz.sh <target> [seconds]   one target, 60 s by default (long runs)
#   scripts/fuzz.sh --each <seconds>     every target in turn (the short pass of the tests)
# A crash, leak, time-out or sanitizer report ends the run with a non-zero status.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${VESK_FUZZ_BUILD_DIR:-$here/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_FUZZ=ON -DVESK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# run <target> <seconds>: new inputs go to the build folder; the seeds in the repository stay as they are.
run() {
  local target="$1" seconds="$2" seed="${3:-0}"
  local corpus="$build/corpus/$target" seeds="$here/fuzz/corpus/$target"
  mkdir -p "$corpus" "$build/artifacts"
  [ -d "$seeds" ] || { echo "no seed corpus for $target: $seeds" >&2; return 1; }
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=60 -seed="$seed" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" "$seeds"
}

if [ "${1:-}" = "--each" ]; then
  seconds="${2:?seconds per target}"
  failed=()
  for source in "$here"/fuzz/*.cpp; do
    target=$(basename "$source" .cpp)
    log="$build/$target.log"
    # A fixed seed makes the short pass repeatable (VESK_FUZZ_SEED=0 picks one at random).
    if run "$target" "$seconds" "${VESK_FUZZ_SEED:-1}" >"$log" 2>&1; then
      echo "fuzz $target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') runs, clean"
    else
      echo "fuzz $target: FAILED" >&2
      tail -n 60 "$log" >&2
      failed+=("$target")
    fi
  done
  [ ${#failed[@]} -eq 0 ] || { echo "fuzz targets that failed: ${failed[*]}" >&2; exit 1; }
  exit 0
fi

target="${1:?name of a fuzz target, or --each <seconds>}"
run "$target" "${2:-60}"
