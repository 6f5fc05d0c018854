#!/bin/sh
# Starts the installed program from its own folder; it keeps its writable
# files under the user's data folder because the program folder is read-only.
exec /opt/velmora/velmora "$@"
