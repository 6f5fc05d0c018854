#!/bin/sh
# Starts the installed program from its own folder; it keeps its writable
# files under the user's data folder because the program folder is read-only.
# Only X11 lets the view stay above the game and read hotkeys, so Qt uses it
# (XWayland on a Wayland session) unless the user chose a platform.
if [ -z "${QT_QPA_PLATFORM:-}" ]; then
  QT_QPA_PLATFORM=xcb
  export QT_QPA_PLATFORM
fi
exec /opt/velmora/velmora "$@"
