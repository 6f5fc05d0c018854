#!/usr/bin/env bash
# Installs what is missing, builds and starts Velmora. Without a display it
# runs inside a private X session and leaves a screenshot in build/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
VELMORA_WITH_WIN32=0 scripts/setup-deps.sh
scripts/build.sh

if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/velmora
fi

mkdir -p build/screenshots
scripts/x11-session.sh bash -c '
  build/bin/velmora & pid=$!
  sleep "${VELMORA_RUN_SECONDS:-5}"
  import -window root build/screenshots/run.png && echo "screenshot: build/screenshots/run.png"
  if kill -0 $pid 2>/dev/null; then echo "velmora is running (pid $pid)"; else echo "velmora exited early" >&2; exit 1; fi
  [ -n "${VELMORA_RUN_SECONDS:-}" ] && { kill $pid; wait $pid 2>/dev/null; exit 0; }
  wait $pid
'
