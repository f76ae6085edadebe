#!/usr/bin/env bash
# Builds a release and starts the operator program on the simulated scanner.
#   scripts/run.sh [more program options]
# BUILD_DIR (default build/release) and JOBS choose the build directory and its parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${BUILD_DIR:-build/release}
JOBS=${JOBS:-$(nproc)}
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ4_BUILD_TESTS=OFF "${LAUNCHER[@]}"
# The program target brings its library, the packed data files and the icons beside it.
cmake --build "$BUILD" --target vq4_hmi -j "$JOBS"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no desktop found (DISPLAY is not set); try: xvfb-run -a scripts/run.sh" >&2
fi
exec "$BUILD/bin/vq4_hmi" -source simulate "$@"
