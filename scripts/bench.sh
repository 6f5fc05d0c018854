#!/usr/bin/env bash
# Builds and runs the benchmarks; they report numbers and never fail a build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j2 --target bench_card_drift
QT_QPA_PLATFORM=offscreen build/bench/bench_card_drift "$@"
