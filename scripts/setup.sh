#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need. Safe to run again.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config ccache
      qt6-base-dev qt6-translations-l10n libgl1-mesa-dev libsodium-dev libserialport-dev
      libx11-dev libxcb1-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      xvfb xauth openbox xdotool x11-utils clang-14 libclang-rt-14-dev
      poppler-utils fonts-dejavu-core xdg-utils)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
