#!/usr/bin/env bash
# Cross-builds the Qt-free Win32 layer and its tests with mingw-w64 and runs
# them under Wine inside a private X session (Wine needs a display for windows).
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

cmake -S tests/win32 -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      >/dev/null || exit 1
cmake --build "$build" -j2 || exit 1

# Qt for Windows cannot be linked here, but every source of the Windows
# program must at least compile for Windows against the Qt headers.
scripts/check-win32-compile.sh || exit 1

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
# The session tears down Xvfb; wineserver belongs to this prefix and is ended with it.
scripts/x11-session.sh bash -c "cd '$build' && ctest --output-on-failure -L win32; rc=\$?; wineserver -k 2>/dev/null; exit \$rc"
