#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${BUILD_DIR:-build/test}
JOBS=${JOBS:-$(nproc)}
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVQ4_SANITIZE=ON "${LAUNCHER[@]}"
cmake --build "$BUILD" -j "$JOBS"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
export QT_QPA_PLATFORM=offscreen
# scripts/setup.sh installed every tool the tests use: a test that finds one missing fails here
# rather than skipping as it does in a developer's own partial run.
export VQ4_REQUIRE_TOOLS=1
# Every test case in a process of its own, and every test program once whole with its cases
# shuffled (the cases labelled "whole"), so that a test leaning on another one's leftovers fails.
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 "$@"
scripts/test-tsan.sh "$@"  # the programs without a window, once more under ThreadSanitizer
