#!/usr/bin/env bash
# Builds and runs every benchmark under build/bench. Benchmarks report; they never fail.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null || exit 1
for b in build/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@" || echo "(benchmark $(basename "$b") exited with $?)"
done
exit 0
