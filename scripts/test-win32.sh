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

# The Qt adapter cannot be linked here (no Qt for Windows), but it must at
# least compile for Windows against the Qt headers.
qt_inc=/usr/include/x86_64-linux-gnu/qt6
if [ -d "$qt_inc/QtGui" ]; then
  for f in src/platform/win32/win32_desktop.cpp src/platform/desktop_factory.cpp; do
    x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0A00 \
      -Isrc -I"$qt_inc" -I"$qt_inc/QtCore" -I"$qt_inc/QtGui" "$f" \
      || { echo "test-win32: $f does not compile for Windows" >&2; exit 1; }
  done
fi

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
# The session tears down Xvfb; wineserver belongs to this prefix and is ended with it.
scripts/x11-session.sh bash -c "cd '$build' && ctest --output-on-failure -L win32; rc=\$?; wineserver -k 2>/dev/null; exit \$rc"
