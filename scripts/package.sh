#!/usr/bin/env bash
# Builds Velmora and makes the Debian package build/velmora_<version>_<arch>.deb.
# Install it with: apt-get install ./build/velmora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/build.sh
cd build
rm -f velmora_*.deb
cpack -G DEB >/dev/null
ls "$PWD"/velmora_*.deb
