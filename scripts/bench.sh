#!/usr/bin/env bash
# Builds and runs the benchmarks; they report numbers and never fail a build.
# DRIFT_SECONDS (default 120) sets how long the card drift run counts.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null || exit 1
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
echo "== save_cfg_bench"; build/bench/save_cfg_bench || true
echo "== bench_card_drift"; build/bench/bench_card_drift "${DRIFT_SECONDS:-120}" || true
for b in build/bench/*; do
  case "$(basename "$b")" in save_cfg_bench|bench_card_drift) continue ;; esac
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"; "$b" || true
done
exit 0
