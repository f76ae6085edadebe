#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
SECONDS_PER_TARGET=${1:-60}
BUILD=build/fuzz
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVQ4_FUZZ=ON -DVQ4_SANITIZE=ON -DVQ4_BUILD_TESTS=OFF -DVQ4_BUILD_BENCH=OFF -DVQ4_BUILD_GUI=OFF
cmake --build "$BUILD" -j "$(nproc)"
for f in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$f" .cpp)
  corpus=tests/fuzz/corpus/$name
  work=$BUILD/corpus-work/$name
  mkdir -p "$work"
  echo "== $name (${SECONDS_PER_TARGET}s)"
  "$BUILD/bin/$name" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 "$work" "$corpus"
done
