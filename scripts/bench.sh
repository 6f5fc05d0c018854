#!/usr/bin/env bash
# Builds and runs the benchmarks; they report numbers and never fail a build.
# DRIFT_SECONDS (default 120) sets how long the card drift run counts;
# IDLE_SECONDS (default 60) the idle measurement of the view window;
# CURSOR_SECONDS (default 30) each of the cursor highlight's CPU measurements;
# MAGNIFIER_SECONDS (default 20) each of the HUD magnifier's.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null || exit 1
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
echo "== save_cfg_bench"; build/bench/save_cfg_bench || true
echo "== bench_card_drift"; build/bench/bench_card_drift "${DRIFT_SECONDS:-120}" || true
if [ -x build/bench/view_window_bench ]; then
  client="$PWD/build/tests/Ragexe.exe"
  echo "== view_window_bench latency"
  scripts/x11-session.sh env VELMORA_GAME_CLIENT="$client" build/bench/view_window_bench latency || true
  echo "== view_window_bench idle"
  scripts/x11-session.sh env VELMORA_GAME_CLIENT="$client" build/bench/view_window_bench idle \
    "${IDLE_SECONDS:-60}" || true
fi
if [ -x build/bench/status_tracking_bench ]; then
  echo "== status_tracking_bench"
  scripts/x11-session.sh env VELMORA_BIN_DIR="$PWD/build/bin" \
    VELMORA_STATUS_CLIENT="$PWD/build/tests/status_client/Ragexe.exe" build/bench/status_tracking_bench \
    "${STATUS_SECONDS:-10}" || true
fi
if [ -x build/bench/cursor_highlight_bench ]; then
  client="$PWD/build/tests/Ragexe.exe"
  echo "== cursor_highlight_bench delay"
  scripts/x11-session.sh env VELMORA_GAME_CLIENT="$client" build/bench/cursor_highlight_bench delay || true
  echo "== cursor_highlight_bench cpu"
  scripts/x11-session.sh env VELMORA_GAME_CLIENT="$client" build/bench/cursor_highlight_bench cpu \
    "${CURSOR_SECONDS:-30}" || true
fi
# The HUD magnifier's CPU share, changing and still content.
if [ -x build/bin/resources/hud_magnifier/hud_magnifier ]; then
  echo "== hud_magnifier cpu"
  scripts/x11-session.sh scripts/bench-magnifier.sh "${MAGNIFIER_SECONDS:-20}" || true
fi
for b in build/bench/*; do
  case "$(basename "$b")" in
    save_cfg_bench|bench_card_drift|view_window_bench|status_tracking_bench|cursor_highlight_bench) continue ;;
    settings_keystroke_bench) continue ;;
  esac
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"; "$b" || true
done
# UI-thread cost of a keystroke in a name field that saves at every keystroke.
echo "== settings_keystroke_bench (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
build/bench/settings_keystroke_bench "${KEYSTROKES:-300}" || true
exit 0
