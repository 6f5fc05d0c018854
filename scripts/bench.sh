#!/usr/bin/env bash
# Builds and runs the benchmarks; they report numbers and never fail a build.
# DRIFT_SECONDS (default 120) sets how long the card drift run counts;
# IDLE_SECONDS (default 60) the idle measurement of the view window;
# CURSOR_SECONDS (default 30) each of the cursor highlight's CPU measurements;
# MAGNIFIER_SECONDS (default 20) each of the HUD magnifier's;
# PROGRAM_SECONDS (default 30) each CPU measurement of the real program with
# 0, 10 and 30 running hotkey cards. Every figure is printed with the load
# average, since CPU shares on a shared machine mean little without it.
# BENCH_PROFILE=1 also runs the program under callgrind with 10 cards and
# prints the top entries (the output stays in build/bench/callgrind.*).
# `scripts/bench.sh player [LABEL=PROGRAM_DIR ...]` prints only the table of
# the goals as a player has the program (scripts/bench-player.sh), for each
# program folder given, in one run; the full run ends with that table for
# build/bin.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null || exit 1
if [ "${1:-}" = player ]; then
  shift
  exec scripts/bench-player.sh "$@"
fi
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
if [ -x build/bench/view_window_program_bench ]; then
  run_program_bench() {
    scripts/x11-session.sh env VELMORA_BIN_DIR="$PWD/build/bin" \
      VELMORA_GAME_CLIENT="$PWD/build/tests/Ragexe.exe" "$@"
  }
  echo "== view_window_program_bench cpu (the real program, measured from outside)"
  run_program_bench build/bench/view_window_program_bench cpu "${PROGRAM_SECONDS:-30}" || true
  echo "== view_window_program_bench latency"
  run_program_bench build/bench/view_window_program_bench latency || true
  if [ "${BENCH_PROFILE:-0}" = 1 ] && command -v valgrind >/dev/null; then
    echo "== callgrind of the program, 10 running hotkey cards"
    rm -f build/bench/callgrind.*
    run_program_bench env VELMORA_BENCH_CARDS=10 \
      "VELMORA_BENCH_WRAP=valgrind --tool=callgrind --callgrind-out-file=$PWD/build/bench/callgrind.%p" \
      build/bench/view_window_program_bench cpu 20 2>/dev/null || true
    for f in build/bench/callgrind.*.1; do
      [ -f "$f" ] && callgrind_annotate --inclusive=yes "$f" 2>/dev/null | sed -n '20,60p' | cut -c1-160
    done
  fi
fi
if [ -x build/bench/status_tracking_bench ]; then
  for screen in 1024x768 2560x1440; do
    echo "== status_tracking_bench, $screen"
    VELMORA_X11_SCREEN="${screen}x24" scripts/x11-session.sh env VELMORA_BIN_DIR="$PWD/build/bin" \
      VELMORA_STATUS_CLIENT="$PWD/build/tests/status_client/Ragexe.exe" build/bench/status_tracking_bench \
      "${STATUS_SECONDS:-10}" || true
  done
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
    save_cfg_bench|bench_card_drift|view_window_bench|status_tracking_bench|cursor_highlight_bench|view_window_program_bench) continue ;;
    settings_keystroke_bench) continue ;;
  esac
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"; "$b" || true
done
# UI-thread cost of a keystroke in a name field that saves at every keystroke.
echo "== settings_keystroke_bench (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
build/bench/settings_keystroke_bench "${KEYSTROKES:-300}" || true
if [ -x build/bench/player_bench ]; then
  echo "== the goals as a player has the program"
  scripts/bench-player.sh || true
fi
exit 0
