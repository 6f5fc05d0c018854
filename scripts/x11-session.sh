#!/usr/bin/env bash
# Runs a command inside a private X session: Xvfb, openbox, xcompmgr, trayer.
# Usage: scripts/x11-session.sh COMMAND [ARG...]   (DISPLAY is exported to it)
# VELMORA_X11_COMPOSITOR=none leaves the compositing manager out;
# VELMORA_X11_SCREEN (default 1280x800x24) sets the screen. The command sees
# the compositor's pid in VELMORA_COMPOSITOR_PID (empty without one), so that
# a benchmark can count its CPU with the X server's.
set -uo pipefail

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "x11-session: no free display" >&2; exit 1; }

pids=()
cleanup() {
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT INT TERM

Xvfb "$display" -screen 0 "${VELMORA_X11_SCREEN:-1280x800x24}" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "x11-session: Xvfb did not start" >&2; exit 1; }

openbox >/dev/null 2>&1 & pids+=($!)
export VELMORA_COMPOSITOR_PID=""
if [ "${VELMORA_X11_COMPOSITOR:-}" != none ]; then
  xcompmgr >/dev/null 2>&1 & pids+=($!)
  VELMORA_COMPOSITOR_PID=$!
fi
trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 \
       --transparent true --alpha 0 --tint 0x333333 >/dev/null 2>&1 & pids+=($!)
sleep 0.5

"$@"
