#!/usr/bin/env bash
# Compiles every source the Windows build compiles (the program, its libraries
# and the components; not the X11 layer) with the mingw-w64 cross compiler, so a
# Windows-only compile error shows here. Qt for Windows is not on this machine:
# the Linux Qt headers stand in, which is enough to type-check our code (the
# Win32 layer itself is also linked and run under Wine by the win32 tests).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null 2>&1 || {
  echo "check-win32-compile: $cxx is missing (scripts/setup-deps.sh installs g++-mingw-w64-x86-64)" >&2
  exit 1
}
qt_inc=/usr/include/x86_64-linux-gnu/qt6
[ -d "$qt_inc/QtCore" ] || { echo "check-win32-compile: Qt 6 headers are missing" >&2; exit 1; }

# Header-only and C libraries from /usr/include, without the rest of the
# host's headers (they would shadow mingw's C library).
shim="$root/build/win32-compile/include"
mkdir -p "$shim"
for h in nlohmann sodium sodium.h archive.h archive_entry.h; do
  [ -e "/usr/include/$h" ] && ln -sfn "/usr/include/$h" "$shim/$h"
done

flags=(-std=c++20 -fsyntax-only -DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0A00 -DVELMORA_HAVE_MULTIMEDIA=1
       -Isrc -Icomponents -Ibuild -isystem "$shim" -isystem "$qt_inc")
for m in "$qt_inc"/Qt*; do flags+=(-isystem "$m"); done

mapfile -t sources < <(find src components -name '*.cpp' \
  -not -path 'src/platform/x11/*' -not -path '*/tools/*' -not -path '*/linux/*' \
  -not -name '*_linux.cpp' -not -name '*_x11.cpp' | sort)

log="$root/build/win32-compile/errors.log"
: > "$log"
export cxx log
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} bash -c \
  '"$cxx" "$@" {} 2>/tmp/velmora-w32-$$.err || { { echo "== {}"; cat /tmp/velmora-w32-$$.err; } >>"$log"; }; rm -f /tmp/velmora-w32-$$.err' \
  _ "${flags[@]}"

if [ -s "$log" ]; then
  cat "$log" >&2
  echo "check-win32-compile: $(grep -c '^== ' "$log") of ${#sources[@]} sources do not compile for Windows" >&2
  exit 1
fi
echo "check-win32-compile: ${#sources[@]} sources compile for Windows"
