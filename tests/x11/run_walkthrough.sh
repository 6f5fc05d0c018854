#!/usr/bin/env bash
# Runs an AT-SPI driver script on a private session bus with the accessibility
# bus started, as a desktop session would. Usage: run_walkthrough.sh SCRIPT
set -uo pipefail
script="$1"
launcher=""
for p in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$p" ] && launcher="$p" && break
done
[ -n "$launcher" ] || { echo "run_walkthrough: at-spi-bus-launcher not found (package at-spi2-core)" >&2; exit 1; }
exec dbus-run-session -- bash -c '
  "$1" --launch-immediately >/dev/null 2>&1 &
  bus=$!
  sleep 1
  /usr/bin/python3 "$2"
  rc=$?
  kill "$bus" 2>/dev/null
  exit $rc' run_walkthrough "$launcher" "$script"
