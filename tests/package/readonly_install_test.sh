#!/usr/bin/env bash
# The installed program as a player gets it: the .deb unpacked into a private
# root, its program folder read-only, started on the X server by a user who
# cannot write there. It must start, show its settings window, keep its files
# under the user's data folder and find its resources.
# Usage (inside scripts/x11-session.sh): readonly_install_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
shots="$build/screenshots"
mkdir -p "$shots"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY (run inside scripts/x11-session.sh)"

(cd "$build" && rm -f velmora_*.deb && cpack -G DEB >/dev/null) || fail "cpack could not build the package"
deb=$(ls "$build"/velmora_*.deb)
echo "package: $deb"

root=$(mktemp -d /tmp/velmora-pkg.XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  chmod -R u+w "$root" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
chmod 755 "$root"
dpkg-deb -x "$deb" "$root/inst" || fail "dpkg-deb -x failed"
prog="$root/inst/opt/velmora"
[ -x "$prog/velmora" ] || fail "no executable in /opt/velmora"
[ -x "$root/inst/usr/bin/velmora" ] || fail "no launcher in /usr/bin"
[ -f "$root/inst/usr/share/applications/velmora.desktop" ] || fail "no desktop entry"
[ -f "$root/inst/usr/share/icons/hicolor/256x256/apps/velmora.png" ] || fail "no application icon"
[ -f "$prog/icons/npc.png" ] || fail "the default card icon is not installed"
[ -s "$prog/resources/ro_data.db" ] || fail "the package carries no game database"
ls "$prog"/resources/sounds/* >/dev/null 2>&1 || fail "the package carries no sounds"
chmod -R a-w "$prog"

user_home="$root/home"
mkdir -p "$user_home"
run_as=()
if [ "$(id -u)" = 0 ]; then
  # Root writes through read-only folders: play an ordinary user.
  id velmora-test >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin velmora-test ||
    fail "cannot create the test user"
  chown velmora-test "$user_home"
  run_as=(/usr/sbin/runuser -u velmora-test --)
fi
touch "$root/started"

"${run_as[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$user_home" LANG=C.UTF-8 \
    ${PULSE_SERVER:+PULSE_SERVER="$PULSE_SERVER"} "$prog/velmora" >"$root/out.log" 2>&1 &
pid=$!

user_dir="$user_home/.local/share/Velmora"
for _ in $(seq 1 150); do
  [ -f "$user_dir/data/config.json" ] && xdotool search --name "Velmora  v" >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || { cat "$root/out.log" >&2; fail "the program ended at start-up"; }
  sleep 0.2
done
xdotool search --name "Velmora  v" >/dev/null 2>&1 || { cat "$root/out.log" >&2; fail "no settings window"; }
sleep 1
import -window root "$shots/package_readonly_run.png" 2>/dev/null
kill -0 "$pid" 2>/dev/null || fail "the program ended"

[ -f "$user_dir/data/config.json" ] || fail "config.json is not under the user's data folder"
[ -f "$user_dir/icons/npc.png" ] || fail "the default card icon was not copied to the user's icons"
for s in "$prog"/resources/sounds/*; do
  cmp -s "$s" "$user_dir/sounds/$(basename "$s")" || fail "shipped sound $(basename "$s") not mirrored"
done
written=$(find "$prog" -newer "$root/started" | head -5)
[ -z "$written" ] || fail "the program wrote into its folder: $written"
echo "readonly install: started, settings window shown, data in $user_dir"
echo "$(ls "$user_dir/sounds" 2>/dev/null | wc -l) sounds mirrored; screenshot $shots/package_readonly_run.png"
