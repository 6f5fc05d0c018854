#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: offscreen, then the
# real-X-server tests inside a private session, then the Win32 tests under Wine.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh || exit 1
scripts/build.sh || exit 1

status=0
(cd build && ctest --output-on-failure -L offscreen -j "$(nproc)") || status=1
# No grep -q: with pipefail, ctest's SIGPIPE would make the check fail at random.
if [ -n "$(cd build && ctest -N -L x11 | grep "Test *#")" ]; then
  # The program under test may play its alerts: give it a silent sound server too.
  scripts/audio-session.sh scripts/x11-session.sh \
    bash -c 'cd build && ctest --output-on-failure -L x11' || status=1
fi
if [ -x scripts/test-win32.sh ]; then
  scripts/test-win32.sh || status=1
fi
if [ $status -eq 0 ]; then echo "velmora: all test groups passed"; else echo "velmora: some tests failed" >&2; fi
exit $status
