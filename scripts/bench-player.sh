#!/usr/bin/env bash
# The issue's goals measured as a player has the program, for one or more
# program folders in the same run, printed as one table with the load average
# beside every figure:
#   scripts/bench-player.sh [LABEL=PROGRAM_DIR ...]   (default: now=build/bin)
# Each folder is measured at 1024x768 and 2560x1440, with and without
# xcompmgr; the stand-in game fills the screen, with and without its status
# window, the pointer moving through XTest. CPU is % of one core, the
# program's plus the X server's (Xvfb and the compositor).
# PLAYER_SECONDS (default 10) sets each scene's measured stretch.
set -uo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- "now=$PWD/build/bin"
secs="${PLAYER_SECONDS:-10}"
rows=build/bench/player-rows.tsv
mkdir -p build/bench
: > "$rows"
client="$PWD/build/tests/status_client/Ragexe.exe"
for prog in "$@"; do
  label="${prog%%=*}"
  dir="$(cd "${prog#*=}" && pwd)" || { echo "bench-player: no folder ${prog#*=}" >&2; continue; }
  for comp in on off; do
    for screen in 1024x768 2560x1440; do
      echo "== $label: $screen, compositor $comp" >&2
      compositor=""; [ "$comp" = off ] && compositor=none
      VELMORA_X11_SCREEN="${screen}x24" VELMORA_X11_COMPOSITOR="$compositor" \
        scripts/x11-session.sh env VELMORA_BIN_DIR="$dir" VELMORA_STATUS_CLIENT="$client" \
        build/bench/player_bench scenes "$secs" \
        | awk -v l="$label" -v c="$comp" -v s="$screen" -F'\t' \
            '$1=="ROW" {print l"\t"c"\t"s"\t"$2"\t"$3"\t"$4"\t"$5"\t"$6}' >> "$rows"
    done
  done
  # What must hold: start-up, key to card, memory with 30 cards.
  echo "== $label: start-up, key to card, memory" >&2
  scripts/x11-session.sh env VELMORA_BIN_DIR="$dir" build/bench/player_bench startup \
    | awk -v l="$label" -F'\t' '$1=="ROW" {print l"\ton\t1280x800\t"$2"\t"$3"\t"$4"\t"$5"\t"$6}' >> "$rows"
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  p99="$(scripts/x11-session.sh env VELMORA_BIN_DIR="$dir" \
          VELMORA_GAME_CLIENT="$PWD/build/tests/Ragexe.exe" \
          build/bench/view_window_program_bench latency 2>/dev/null \
        | sed -n 's/.* p99 \([0-9.]*\) ms.*/\1/p')"
  printf '%s\ton\t1280x800\t4\tkey_to_card_p99_ms\t%s\t0\t%s\n' "$label" "${p99:-?}" "$load" >> "$rows"
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  rss="$(scripts/x11-session.sh env VELMORA_BIN_DIR="$dir" VELMORA_BENCH_CARDS=30 \
          VELMORA_GAME_CLIENT="$PWD/build/tests/Ragexe.exe" \
          build/bench/view_window_program_bench cpu 5 2>/dev/null \
        | sed -n 's/.*RSS \([0-9]*\) KiB.*/\1/p')"
  printf '%s\ton\t1280x800\t4\trss_30cards_kib\t%s\t0\t%s\n' "$label" "${rss:-?}" "$load" >> "$rows"
done
python3 scripts/bench_player_table.py "$rows" "$@"
