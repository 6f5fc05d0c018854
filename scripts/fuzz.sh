#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60).
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
command -v clang++ >/dev/null || { echo "fuzz: needs clang (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF \
  -DVELMORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build build-fuzz --target config_load_fuzz hotkey_string_fuzz
mkdir -p build-fuzz/corpus/config build-fuzz/corpus/hotkey
cp -n tests/config/fuzz_seeds/*.json build-fuzz/corpus/config/ 2>/dev/null || true
for t in config_load_fuzz:config hotkey_string_fuzz:hotkey; do
  name="${t%%:*}"; corpus="${t##*:}"
  echo "== $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 build-fuzz/bin/$name -max_total_time="$seconds" -max_len=4096 -artifact_prefix=build-fuzz/ \
    build-fuzz/corpus/$corpus 2>&1 | grep -E "^#[0-9]+ +DONE|Done [0-9]+ runs|ERROR|invariant|fixed point" || true
done
