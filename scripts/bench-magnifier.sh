#!/usr/bin/env bash
# The HUD magnifier's CPU share while it enlarges a 300 x 80 area at 2x over
# the stand-in game, with the game's content changing (25 redraws a second)
# and with it still. Runs inside scripts/x11-session.sh; reports, never fails.
# Usage: bench-magnifier.sh [seconds per measurement, default 20]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
client="$PWD/build/tests/Ragexe.exe"
magnifier="$PWD/build/bin/resources/hud_magnifier/hud_magnifier"
[ -x "$client" ] && [ -x "$magnifier" ] || { echo "magnifier bench: build the program and tests first"; exit 0; }
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {  # $1 label, $2.. game client options
  local label="$1"; shift
  local data; data=$(mktemp -d)
  echo '{"area":{"x":40,"y":110,"w":300,"h":80},"zoom":2.0}' > "$data/hud_magnifier.json"
  "$client" --pattern "$@" --geometry 200 150 400 300 > "$data/game.out" &
  local game=$!
  for _ in $(seq 50); do grep -q ready "$data/game.out" 2>/dev/null && break; sleep 0.1; done
  local window; window=$(awk '/ready/{print $2}' "$data/game.out")
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  VELMORA_DATA_DIR="$data" "$magnifier" 2>/dev/null &
  local pid=$!
  sleep 3  # start-up and the first frames are not the steady state
  local before; before=$(cpu_ticks "$pid")
  sleep "$seconds"
  local after; after=$(cpu_ticks "$pid")
  [ -n "${BENCH_SHOT_DIR:-}" ] && import -window root "$BENCH_SHOT_DIR/magnifier_bench_$label.png"
  local load; load=$(cut -d' ' -f1-3 /proc/loadavg)
  awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" -v l="$label" -v load="$load" \
    'BEGIN { printf "magnifier %-8s %.2f %% of a core over %d s (load average %s)\n", l, (a-b)/t/s*100, s, load }'
  kill "$pid" "$game" 2>/dev/null
  wait "$pid" "$game" 2>/dev/null
  rm -rf "$data"
}

measure changing --animate
measure still
echo "goals: changing < 3 %, still < 0.5 %"
exit 0
