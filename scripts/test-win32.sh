#!/usr/bin/env bash
# Builds the whole Windows program and its zip (scripts/build-windows.sh), the
# Win32 layer's tests and the stand-ins with mingw-w64, and runs them under Wine
# inside a private X session: the win32 label, then the zip's program as a
# player runs it (label wine). VELMORA_WINE_LANE=0 leaves the program and its
# lane out (a quicker run; the sources are then only compiled for Windows).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build/win32"

for tool in x86_64-w64-mingw32-g++-posix wine wineboot; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "test-win32: $tool is missing (scripts/setup-deps.sh installs g++-mingw-w64-x86-64, wine, wine64)" >&2
    exit 1
  }
done

status=0
zip=""
if [ "${VELMORA_WINE_LANE:-1}" = 1 ]; then
  started=$SECONDS
  # The lane's update test also needs two builds of the program and an updater
  # that trust its throw-away key (never shipped).
  if scripts/build-windows.sh &&
     cmake --build --preset windows-mingw --target velmora_lane_old velmora_lane_new updater_lane; then
    echo "test-win32: Windows program built in $((SECONDS - started)) s"
    zip=$(ls -t "$root"/build-windows/velmora-*-win64.zip 2>/dev/null | head -n 1)
  else
    echo "test-win32: the Windows program could not be built; the wine lane does not run" >&2
    status=1
  fi
else
  echo "test-win32: VELMORA_WINE_LANE=0: the Windows program is not built and its wine lane does not run"
fi

cmake -S tests/win32 -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELMORA_WINDOWS_ZIP="$zip" -DVELMORA_WINE_LANE_PROGRAMS="$root/build-windows/lane" \
      -DVELMORA_HOST_BUILD="$root/build" >/dev/null || exit 1
cmake --build "$build" -j2 || exit 1

# Without the Windows program's build, every source must at least compile for Windows.
if [ "${VELMORA_WINE_LANE:-1}" != 1 ]; then
  scripts/check-win32-compile.sh || exit 1
fi

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
# The session tears down Xvfb; wineserver belongs to this prefix and is ended with it.
# The alert player's tests play real sounds: a silent sound server beside it.
scripts/audio-session.sh scripts/x11-session.sh bash -c "cd '$build' && ctest --output-on-failure -L win32; rc=\$?; wineserver -k 2>/dev/null; exit \$rc" || status=1
if [ -n "$zip" ]; then
  started=$SECONDS
  # The program may play its alerts: a silent sound server beside the session.
  scripts/audio-session.sh scripts/x11-session.sh bash -c "cd '$build' && ctest --output-on-failure -V -L wine" || status=1
  echo "test-win32: wine lane took $((SECONDS - started)) s"
fi
exit $status
