#!/usr/bin/env bash
# Saves pictures of the library's windows for a look by eye: runs the picture makers of the test
# programs (the suites named ...Pictures, which the test run leaves out) with the environment
# ctest gives the tests, under xvfb-run when there is no display.
#   scripts/pictures.sh <folder> [gtest filter, default '*Pictures.*']
# BUILD_DIR names the build (default build/test).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
    echo "usage: $0 <folder> [gtest filter]" >&2
    exit 2
fi
mkdir -p "$1"
OUT=$(cd "$1" && pwd)
FILTER=${2:-'*Pictures.*'}
BUILD=$(cd "${BUILD_DIR:-build/test}" && pwd)
export VQ4_SOURCE_DIR=$PWD VQ4_BINARY_DIR=$BUILD VQ4_CONFIG_FILES=$BUILD/bin/config_files
export VQ4_SCREENSHOT_DIR=$OUT VQ4_ASSIST_PICTURES=$OUT VQ4_MESSAGE_PICTURES=$OUT
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
RUN=()
if [ -z "${DISPLAY:-}" ]; then
    if command -v xvfb-run >/dev/null; then
        RUN=(xvfb-run -a -s "-screen 0 1280x1024x24")
    else
        export QT_QPA_PLATFORM=offscreen
    fi
fi
status=0
for program in "$BUILD"/bin/*_tests; do
    # Only the programs that hold a picture maker the filter names.
    "$program" --gtest_list_tests --gtest_filter="$FILTER" 2>/dev/null | grep -q '^  ' || continue
    echo "== $(basename "$program")"
    "${RUN[@]}" "$program" --gtest_filter="$FILTER" --gtest_brief=1 || status=1
done
echo "pictures in $OUT"
exit $status
