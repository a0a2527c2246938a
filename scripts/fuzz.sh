#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: scripts/fuzz.sh <target> [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_FUZZ=ON -DVESK_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
target="${1:?name of a fuzz target}"
seconds="${2:-60}"
corpus="$build/corpus/$target"
mkdir -p "$corpus"
"$build/fuzz/$target" -max_total_time="$seconds" "$corpus"
