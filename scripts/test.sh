#!/usr/bin/env bash
# Installs what is missing, builds the sanitised test build and runs every test, then a short
# fuzzing pass when clang is present.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
build="${VESK_TEST_BUILD_DIR:-$here/build-test}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_TESTS=ON
cmake --build "$build" -j "$(nproc)"
export TZ=Asia/Tokyo
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@")

# A short fuzzing pass over every parser of outside input, when clang is there to build it.
# VESK_FUZZ_SECONDS=0 leaves it out.
fuzz_seconds="${VESK_FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null 2>&1; then
  bash "$here/scripts/fuzz.sh" --each "$fuzz_seconds"
fi
