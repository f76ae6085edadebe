#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target] [target-name ...]
# New inputs go to build/fuzz/corpus-work/<target>/, crash inputs to build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
SECONDS_PER_TARGET=${1:-60}
shift || true
BUILD=${FUZZ_BUILD_DIR:-build/fuzz}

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

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
failed=()
for name in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/$name
  work=$BUILD/corpus-work/$name
  mkdir -p "$work" "$corpus" "$BUILD/artifacts"
  echo "== $name (${SECONDS_PER_TARGET}s)"
  if ! "$BUILD/bin/$name" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 \
      -artifact_prefix="$BUILD/artifacts/$name-" -print_final_stats=1 "$work" "$corpus"; then
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $BUILD/artifacts/)" >&2
  exit 1
fi
echo "all fuzz targets ran without a finding"
