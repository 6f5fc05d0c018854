#!/usr/bin/env bash
# The installed launcher makes Qt use X11 unless the user chose a platform.
# Runs a copy of it that starts a stand-in instead of /opt/velmora/velmora.
set -euo pipefail
launcher="$(dirname "$0")/../../packaging/linux/velmora-launcher.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '#!/bin/sh\necho "platform=${QT_QPA_PLATFORM:-} args=$*"\n' >"$tmp/program"
chmod +x "$tmp/program"
sed "s|/opt/velmora/velmora|$tmp/program|" "$launcher" >"$tmp/launcher"
grep -q "$tmp/program" "$tmp/launcher" || { echo "launcher does not start /opt/velmora/velmora"; exit 1; }

check() {  # expected output, then the environment to run with
  local expected=$1; shift
  local got
  got=$(env "$@" sh "$tmp/launcher" --a 'b c')
  [ "$got" = "$expected" ] || { echo "with $*: got '$got', expected '$expected'"; exit 1; }
}
check "platform=xcb args=--a b c" -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-0
check "platform=xcb args=--a b c" QT_QPA_PLATFORM=
check "platform=wayland args=--a b c" QT_QPA_PLATFORM=wayland
echo "launcher_test: ok"
