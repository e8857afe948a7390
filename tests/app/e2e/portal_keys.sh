#!/usr/bin/env bash
# portal_keys.sh LENTEVISOR: where the desktop's portal gives global keys
# (KDE Plasma, Hyprland), the program holds Ctrl+F12 and Ctrl+Shift+F12
# through it, asking nothing and warning of nothing, captures when the
# desktop says the key was pressed, and gives the keys back as it ends.
# Against a stand-in portal on a bus of the test's own, under X.
set -u
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
portal_script=$here/../../platform/portal/fixtures/shortcuts-portal.py
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || { echo "python3-gi missing" >&2; exit 77; }
command -v dbus-daemon >/dev/null || { echo "dbus-daemon missing" >&2; exit 77; }
work=$(mktemp -d)
bus_pid=
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null
  [ -n "${fake:-}" ] && kill "$fake" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../../support/script-helpers.sh
. "$here/../../support/script-helpers.sh"

dbus-daemon --session --fork --print-address=3 --print-pid=4 3> "$work/address" 4> "$work/bus-pid" ||
  fail "no bus of our own"
bus_pid=$(cat "$work/bus-pid")
export DBUS_SESSION_BUS_ADDRESS; DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/address")
/usr/bin/python3 "$portal_script" "$work/portal.log" 2> "$work/fake.log" &
fake=$!
portal_up() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.NameHasOwner org.freedesktop.portal.Desktop | grep -q true; }
wait_for 20 portal_up || fail "the stand-in portal did not come up"

mkdir -p "$work/a" "$work/capturas"
cp "$exe" "$work/a/lentevisor"
printf '[General]\nFirstRun=0\nCheckNoMostrarMsgGuardada=1\nUltimoFormato=PNG\ncarpetaCapturas=%s/\n' \
  "$work/capturas" > "$work/a/Lentevisor.ini"
LV_DESKTOP_BACKEND=portal "$work/a/lentevisor" > "$work/lentevisor.log" 2>&1 &
app=$!
main_window() { [ -n "$(xdotool search --onlyvisible --name '^Lentevisor - por Quirovan')" ]; }
wait_for 60 main_window || fail "no main window"
bound() { [ "$(grep -c '^bind ' "$work/portal.log")" = 2 ]; }
bound || fail "the keys were not bound through the portal: $(cat "$work/portal.log")"
grep -q '^bind \S* lentevisor-capture CTRL+F12 Lentevisor: capturar$' "$work/portal.log" ||
  fail "the capture's key was not asked for as CTRL+F12"
grep -q '^bind \S* lentevisor-record CTRL+SHIFT+F12 Lentevisor: grabar GIF$' "$work/portal.log" ||
  fail "the recording's key was not asked for as CTRL+SHIFT+F12"
[ -n "$(xdotool search --onlyvisible --name '^(Hot-key no activada|Lentevisor)$')" ] &&
  fail "a warning or a question came up although the desktop gave the keys"

session=$(sed -n 's/^bind \(\S*\) lentevisor-capture .*/\1/p' "$work/portal.log")
gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
  --method org.lentevisor.TestPortal.Press "$session" lentevisor-capture > /dev/null || fail "no key press"
has_file() { test -n "$(ls "$work/capturas")"; }
wait_for 30 has_file || fail "the key the portal reported made no capture"
log "captured $(ls "$work/capturas")"

kill "$app"; wait "$app"; app=
[ "$(grep -c '^close ' "$work/portal.log")" = 2 ] || fail "the keys were not given back: $(cat "$work/portal.log")"
echo PASS
