#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 60), starting from its seeds in fuzz/seeds/<target>.
# Prints one line per target: executions, coverage and crashes. A crash input is
# kept in build-fuzz/crashes/<target>/; the exit status is 1 when any target crashed.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   FUZZ_JOBS=2   run two targets at once (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
jobs="${FUZZ_JOBS:-1}"
out=build-fuzz

command -v clang++ >/dev/null || { echo "fuzz: needs clang (scripts/setup-deps.sh installs it)" >&2; exit 1; }
source scripts/compiler-cache.sh

ALL=(config_load_fuzz hotkey_string_fuzz update_archive_fuzz update_text_fuzz release_manifest_fuzz
     speech_answer_fuzz ro_db_fuzz status_capture_fuzz digit_template_fuzz magnifier_settings_fuzz
     select_command_fuzz power_backup_fuzz fast_ping_backup_fuzz)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${ALL[@]}")

# Inputs longer than the formats need only slow the search down.
max_len() {
  case "$1" in
    status_capture_fuzz) echo 16384 ;;
    ro_db_fuzz|update_archive_fuzz) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

# Batched (unity) compiles: a fresh sanitizer build takes about a quarter less CPU time.
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF \
  -DVELMORA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$out" --target "${targets[@]}" >"$out/fuzz-build.log" 2>&1 || {
  tail -n 40 "$out/fuzz-build.log" >&2; echo "fuzz: build failed (full log: $out/fuzz-build.log)" >&2; exit 1; }

mkdir -p "$out/logs"
run_one() {
  local name="$1" corpus="$out/corpus/$1" crashes="$out/crashes/$1" log="$out/logs/$1.log"
  mkdir -p "$corpus" "$crashes"
  [ -d "fuzz/seeds/$name" ] && cp -rn "fuzz/seeds/$name/." "$corpus/"
  local before; before=$(find "$crashes" -type f | wc -l)
  local start=$SECONDS status=0
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
    "$out/bin/$name" -max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1 || status=$?
  local took=$((SECONDS - start))
  local runs cov ft found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  found=$(( $(find "$crashes" -type f | wc -l) - before ))
  local note=""
  if [ "$status" -ne 0 ]; then
    note=" FAILED (exit $status, log $log)"
    [ "$found" -gt 0 ] && note=" CRASH: $(ls -t "$crashes" | head -n 1) (log $log)"
  fi
  printf '%-24s %12s execs %5ss  cov %6s  ft %6s  crashes %s%s\n' \
    "$name" "${runs:-0}" "$took" "${cov:-0}" "${ft:-0}" "$found" "$note" >"$out/logs/$name.line"
  [ "$status" -eq 0 ]
}

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
pids=()
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$name" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
for name in "${targets[@]}"; do cat "$out/logs/$name.line"; done
exit $failed
