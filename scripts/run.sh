#!/usr/bin/env bash
# Builds a release and starts the operator program against the demo scanner: the scanner
# emulator on a pseudo-terminal, in a settings folder of its own whose port map points the
# program's serial port at the emulator. The emulator ends when the program ends.
#   scripts/run.sh [--simulate] [more program options]
# --simulate starts the program on the library's simulated scanner instead (it answers no
# request, so every step of the start-up waits for its time-out).
# BUILD_DIR (default build/release), JOBS and VQ4_DEMO_CONFIG (the demo's settings folder,
# default <build dir>/demo-config) choose the build directory, its parallelism and the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
simulate=0
args=()
for a in "$@"; do
  if [ "$a" = "--simulate" ]; then simulate=1; else args+=("$a"); fi
done
scripts/setup.sh
BUILD=${BUILD_DIR:-build/release}
JOBS=${JOBS:-$(nproc)}
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # xvfb-run alone gives no window manager, and without one later windows stay black.
  echo "run.sh: no desktop found (DISPLAY is not set); the program needs a desktop session or an X server with a window manager" >&2
fi

if [ "$simulate" = 1 ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}"
  # The program target brings its library, the packed data files and the icons beside it.
  cmake --build "$BUILD" --target vq4_hmi -j "$JOBS"
  exec "$BUILD/bin/vq4_hmi" -source simulate "${args[@]}"
fi

# The emulator is test equipment: it needs the test part of the build, of which only the
# emulator itself is built here.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ4_BUILD_TESTS=ON "${LAUNCHER[@]}"
cmake --build "$BUILD" --target vq4_hmi vq4_emulator -j "$JOBS"

DEMO=${VQ4_DEMO_CONFIG:-$BUILD/demo-config}
mkdir -p "$DEMO"
DEMO=$(cd "$DEMO" && pwd)
export XDG_CONFIG_HOME="$DEMO"
# The port the program will open: its "COM" setting in the demo folder (default 1).
port=1
settings="$DEMO/Tarvo/settings.reg"
if [ -f "$settings" ]; then
  # A file the program cannot read (over 16 MB, or UTF-16) is set aside at its start, which then
  # goes on the defaults and keeps only the port map: the demo scanner goes on the default port.
  size=$(stat -c %s "$settings")
  head4=$(head -c 4 "$settings" | od -An -tx1 | tr -d ' \n')
  if [ "$size" -gt $((16 * 1024 * 1024)) ]; then
    echo "run.sh: $settings is larger than 16 MB: the program will set it aside and start on its defaults; the demo scanner goes on port 1" >&2
  elif [[ "$head4" == fffe* || "$head4" == feff* || "$head4" =~ ^[0-9a-f]{2}00[0-9a-f]{2}00$ ]]; then
    echo "run.sh: $settings is written in UTF-16: the program will set it aside and start on its defaults; the demo scanner goes on port 1" >&2
  else
    com=$(sed -n '/^\[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram\]/,/^\[/{s/^"COM"=dword:\([0-9a-fA-F]\{8\}\).*/\1/p}' "$settings" | head -n 1)
    if [ -n "$com" ] && [ $((16#$com)) -ge 1 ] && [ $((16#$com)) -le 64 ]; then port=$((16#$com)); fi
  fi
fi

log="$DEMO/emulator.log"
"$BUILD/bin/vq4_emulator" --port "$port" >"$log" 2>&1 &
emulator=$!
stop_emulator() {
  kill "$emulator" 2>/dev/null || true
  wait "$emulator" 2>/dev/null || true
}
trap stop_emulator EXIT
trap 'exit 130' INT TERM
# Ready once the pty is in the port map.
for _ in $(seq 300); do
  grep -q "^serial port" "$log" && break
  kill -0 "$emulator" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
grep -q "^serial port" "$log" || { echo "run.sh: the scanner emulator did not start" >&2; cat "$log" >&2; exit 1; }

echo "Demo scanner: $(grep '^serial port' "$log") (settings in $DEMO)"
echo "Passwords of the demo scanner: level 2 MAINT2, level 3 CUST03"
status=0
"$BUILD/bin/vq4_hmi" "${args[@]}" || status=$?
exit "$status"
