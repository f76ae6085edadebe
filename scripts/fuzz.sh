#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target] [target-name ...]
# FUZZ_PARALLEL=N runs N targets at once (default 1); each target is one process.
# New inputs go to build/fuzz/corpus-work/<target>/, crash and slow inputs to build/fuzz/artifacts/,
# each target's output to build/fuzz/logs/<target>.log (its last lines hold the figures).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
SECONDS_PER_TARGET=${1:-60}
shift || true
BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
PARALLEL=${FUZZ_PARALLEL:-1}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets" >&2; exit 1; }

LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# fuzzer-no-link gives libFuzzer coverage of the library code, not just of the entry points.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DVQ4_FUZZ=ON -DVQ4_SANITIZE=ON -DVQ4_BUILD_TESTS=OFF -DVQ4_BUILD_BENCH=OFF -DVQ4_BUILD_GUI=OFF \
  "${LAUNCHER[@]}"
# Only the fuzz targets: the shared library and the tools are of no use here.
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"

# Each input runs alone and frees far less than 16 MB; the default quarantine of 256 MB only
# makes every allocation land on fresh pages, which cost more than the input's own work.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
mkdir -p "$BUILD/artifacts" "$BUILD/logs" "$BUILD/results"

# One target: its corpus is the seed corpus plus the work directory; -timeout turns an input
# that takes longer than 10 s into a finding, as slow as a hang for the operator.
# Each target runs in a directory of its own, where the library's logs land.
run_one() {
  local name=$1 top=$PWD
  local corpus=$top/tests/fuzz/corpus/$1 work=$top/$BUILD/corpus-work/$1 run=$top/$BUILD/run/$1
  mkdir -p "$work" "$corpus" "$run"
  rm -f "$BUILD/results/$name"
  echo "== $name (${SECONDS_PER_TARGET}s)"
  if (cd "$run" && "$top/$BUILD/bin/$name" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 \
      -timeout=10 -artifact_prefix="$top/$BUILD/artifacts/$name-" -print_final_stats=1 \
      "$work" "$corpus") >"$BUILD/logs/$name.log" 2>&1; then
    echo ok >"$BUILD/results/$name"
  else
    echo failed >"$BUILD/results/$name"
  fi
  # The last coverage line and the final statistics are the figures of the run.
  echo "-- $name: $(grep -E '^#[0-9]+' "$BUILD/logs/$name.log" | tail -1 | cut -c1-100)"
  grep -E '^stat::number_of_executed_units' "$BUILD/logs/$name.log" || true
}

running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=()
for name in "${targets[@]}"; do
  [ "$(cat "$BUILD/results/$name" 2>/dev/null)" = ok ] || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $BUILD/artifacts/, output in $BUILD/logs/)" >&2
  exit 1
fi
echo "all fuzz targets ran without a finding"
