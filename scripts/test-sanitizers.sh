#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/) and runs the offscreen tests, then
# the real-X-server tests inside a private session. Every program the tests
# start (the program itself, its helpers, the updater) is the sanitized build.
# A finding fails the test that met it; nothing is suppressed but what
# scripts/sanitizer-suppressions names, each with its reason.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh || exit 1
source scripts/compiler-cache.sh
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCH=OFF -DVELMORA_TEST_TIMEOUT=1500 \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null || exit 1
cmake --build build-asan --parallel "$(nproc)" || exit 1

supp="$PWD/scripts/sanitizer-suppressions"
# No strict_string_checks: libxkbcommon-x11 hands strndup() names from an X
# reply that carry no NUL, which strndup allows and the strict check reports.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
status=0
(cd build-asan && ctest --output-on-failure -L offscreen -j "$(nproc)" --timeout 1500) || status=1
scripts/audio-session.sh scripts/x11-session.sh \
  bash -c 'cd build-asan && ctest --output-on-failure -L x11 --timeout 1500' || status=1
if [ $status -eq 0 ]; then echo "sanitizers: offscreen and x11 groups passed"; else echo "sanitizers: some tests failed" >&2; fi
exit $status
