#!/usr/bin/env bash
# sway_hotkey.sh LENTEVISOR PATTERN_WINDOW KEYBOARD SESSION_SCRIPT: on a
# headless sway, where the program hears no global key, the user's yes (in its
# settings file) has it bind Ctrl+F12 and Ctrl+Shift+F12 in sway; the keys,
# pressed on a keyboard of the seat while a native Wayland window has the
# focus, capture the hole into a file and start and stop a recording,
# through `lentevisor --capture` / `--record` run by sway. The X11 backend
# under XWayland has no global keys either: the window forced onto it binds
# the keys in sway too, with no warning, and the key reaches it (whose grab
# there is refused with the Wayland message).
set -u
exe=$1; pattern=$2; keyboard=$3; session=$4
command -v grim >/dev/null || { echo "grim missing" >&2; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
s=$work/session
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null
  [ -n "${native:-}" ] && kill "$native" 2>/dev/null
  bash "$session" stop "$s"
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../../support/script-helpers.sh
. "$(dirname "$0")/../../support/script-helpers.sh"

bash "$session" start "$s" || exit $?
run() { bash "$session" run "$s" "$@"; }
user=$(stat -c %U "$s/home")

# The program in a folder of the session's user, keeping its settings beside it.
mkdir -p "$work/a" "$work/bin" "$work/capturas"
cp "$exe" "$work/a/lentevisor"
cp "$pattern" "$keyboard" "$work/bin/"
printf '[General]\nFirstRun=0\nHotKeyEnEscritorio=1\nCheckNoMostrarMsgGuardada=1\nUltimoFormato=PNG\ncarpetaCapturas=%s/\n' \
  "$work/capturas" > "$work/a/Lentevisor.ini"
chown -R "$user:" "$work/a" "$work/capturas"

# Not through run(): $! is then the program itself (the session script execs it).
bash "$session" run "$s" env LV_DESKTOP_BACKEND=wlroots "$work/a/lentevisor" > "$work/lentevisor.log" 2>&1 &
app=$!
# Its socket is there once its window is up, the keys bound before.
wait_for 60 test -S "$s/xdg/lentevisor.socket" || fail "the program did not come up"
grep -q "Hot-key no activada" "$work/lentevisor.log" && fail "a key was not bound"

# A native Wayland window with the focus.
bash "$session" run "$s" env QT_QPA_PLATFORM=wayland "$work/bin/$(basename "$pattern")" 0 0 400 300 \
  > "$work/native.log" 2>&1 &
native=$!
native_app_id=$(basename "$pattern")
has_native() { run swaymsg "[app_id=\"$native_app_id\" shell=\"xdg_shell\"] nop"; }
if ! wait_for 30 has_native; then
  grep -q 'platform plugin "wayland"' "$work/native.log" && { echo "Qt's Wayland plugin (qt6-wayland) missing" >&2; exit 77; }
  fail "no native Wayland window"
fi
run swaymsg "[app_id=\"$native_app_id\"] focus" > /dev/null
focused_native() { run swaymsg "[app_id=\"$native_app_id\" shell=\"xdg_shell\" con_id=__focused__] nop" > /dev/null; }
wait_for 10 focused_native || fail "the native Wayland window does not have the focus"
log "native Wayland window focused; pressing Ctrl+F12"

has_file() { test -n "$(ls "$work/capturas")"; }
run "$work/bin/$(basename "$keyboard")" ctrl+F12 || fail "the keyboard did not type"
wait_for 30 has_file || fail "Ctrl+F12 made no capture"
file=$work/capturas/$(ls "$work/capturas" | head -1)
log "captured $(basename "$file")"
case "$file" in *.png) ;; *) fail "not a PNG: $file" ;; esac
focused_native || fail "the capture took the focus from the native window"

rm -f "$work/capturas"/*
run "$work/bin/$(basename "$keyboard")" ctrl+shift+F12 || fail "the keyboard did not type"
recording() { run swaymsg -t get_tree | grep -q '"name": "Grabando '; }
not() { ! "$@"; }
wait_for 30 recording || fail "Ctrl+Shift+F12 did not start a recording"
run "$work/bin/$(basename "$keyboard")" ctrl+shift+F12 || fail "the keyboard did not type"
# The file is there from the first frame on: the recording has ended once
# the caption says so. Ended before then, the program would leave the key's
# `lentevisor --record` to start a new copy of itself.
wait_for 30 not recording || fail "the second Ctrl+Shift+F12 did not end the recording"
wait_for 30 has_file || fail "Ctrl+Shift+F12 did not end the recording into a file"
file=$work/capturas/$(ls "$work/capturas" | head -1)
case "$file" in *.gif) ;; *) fail "not a GIF: $file" ;; esac
log "recorded $(basename "$file")"

kill "$app"; wait "$app"; app=
wait_for 20 test ! -e "$s/xdg/lentevisor.socket" || fail "the socket outlived the program"
bash "$session" run "$s" env LV_DESKTOP_BACKEND=x11 QT_QPA_PLATFORM=xcb "$work/a/lentevisor" \
  > "$work/lentevisor-x11.log" 2>&1 &
app=$!
wait_for 60 test -S "$s/xdg/lentevisor.socket" || fail "the program did not come up on X11"
window_named() { run swaymsg -t get_tree | grep -q "\"name\": \"$1\""; }
window_named "Hot-key no activada" && fail "on XWayland the keys were not bound: a warning came up"
run swaymsg "[app_id=\"$native_app_id\"] focus" > /dev/null
wait_for 10 focused_native || fail "the native Wayland window does not have the focus"
run "$work/bin/$(basename "$keyboard")" ctrl+F12 || fail "the keyboard did not type"
wait_for 30 window_named Error || fail "Ctrl+F12 did not reach the program on XWayland"
log "on XWayland: Ctrl+F12 reached the program through sway"
echo PASS
