#!/usr/bin/env bash
# Runs a command with a private sound server whose only output is a null sink,
# so sounds really play (with real lengths and end signals) on machines
# without a sound card, and a developer's own speakers stay quiet.
# Usage: scripts/audio-session.sh COMMAND [ARG...]   (PULSE_SERVER is exported)
set -uo pipefail

# Nested use (a wrapped test inside an already wrapped run) shares the server.
if [ -n "${VELMORA_AUDIO_SESSION:-}" ]; then exec "$@"; fi

command -v pulseaudio >/dev/null 2>&1 || {
  echo "audio-session: pulseaudio is missing; run scripts/setup-deps.sh" >&2
  exit 1
}

dir="$(mktemp -d /tmp/velmora-audio.XXXXXX)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

# The server keeps its state in its own folder, never in the user's.
XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir/run" PULSE_STATE_PATH="$dir/state" \
  HOME="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --disable-shm=yes --log-level=error \
  --load="module-null-sink sink_name=velmora_null" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
  >"$dir/log" 2>&1 &
pid=$!

export PULSE_SERVER="unix:$dir/native"
for _ in $(seq 1 50); do [ -S "$dir/native" ] && break; sleep 0.1; done
[ -S "$dir/native" ] || { echo "audio-session: the sound server did not start:" >&2; cat "$dir/log" >&2; exit 1; }

export VELMORA_AUDIO_SESSION=1
"$@"
