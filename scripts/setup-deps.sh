#!/usr/bin/env bash
# Installs what building, running and testing Velmora needs; only what is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-websockets-dev libqt6sql6-sqlite
  nlohmann-json3-dev libarchive-dev libsodium-dev
  libx11-dev libxi-dev libxres-dev libxext-dev
  gstreamer1.0-plugins-good gstreamer1.0-plugins-base gstreamer1.0-libav
  xvfb xauth openbox xcompmgr trayer xdotool x11-utils imagemagick
  fonts-nanum fonts-symbola sox libsox-fmt-mp3 pulseaudio pulseaudio-utils
  libgtest-dev libbenchmark-dev dpkg-dev
  clang libclang-rt-14-dev
  at-spi2-core dbus python3-pyatspi
  python3
)
if [ "${VELMORA_WITH_WIN32:-1}" = 1 ]; then
  PACKAGES+=(g++-mingw-w64-x86-64 wine wine64)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup-deps: these packages are missing and this is not a Debian-like system: ${missing[*]}" >&2
  exit 1
fi
SUDO=""
if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup-deps: run as root (or with sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
fi
echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
