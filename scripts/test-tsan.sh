#!/usr/bin/env bash
# Builds the test programs that open no window with ThreadSanitizer (foundation, texts, link,
# measure, contour, configuration image and manager, diagnosis, and the fuzz corpus replays) and
# runs them. Any report fails the test that shows it.
# Usage: scripts/test-tsan.sh [ctest arguments ...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${TSAN_BUILD_DIR:-build/tsan}
JOBS=${JOBS:-$(nproc)}
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Without the Qt parts the windowed test programs are not part of this build.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVQ4_TSAN=ON -DVQ4_BUILD_GUI=OFF \
  -DVQ4_BUILD_BENCH=OFF "${LAUNCHER[@]}"
cmake --build "$BUILD" -j "$JOBS"
# halt_on_error ends the test at its first report, so a report cannot pass unnoticed.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp}
# The shuffled whole-program runs are the sanitizer build's; here each case runs once.
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 -LE whole "$@"
