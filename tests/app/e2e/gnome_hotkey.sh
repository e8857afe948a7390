#!/usr/bin/env bash
# gnome_hotkey.sh LENTEVISOR PATTERN_WINDOW SESSION_SCRIPT: on a headless
# GNOME Shell, where programs hear no global key, the user's yes (in its
# settings file) has the program bind Ctrl+F12 and Ctrl+Shift+F12 as GNOME
# custom keybindings; the keys, pressed on the session's keyboard while a
# native Wayland window has it, capture the hole into a file and start and
# stop a recording, through `lentevisor --capture` / `--record` run by
# GNOME's media-keys daemon.
set -u
exe=$1; pattern=$2; session=$3
here=$(cd "$(dirname "$session")" && pwd)
[ -x /usr/libexec/gsd-media-keys ] || { echo "gsd-media-keys missing" >&2; exit 77; }
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || { echo "python3-gi missing" >&2; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
s=$work/session
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  bash "$session" stop "$s"
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../../support/script-helpers.sh
. "$(dirname "$0")/../../support/script-helpers.sh"

# The program in a folder of its own, keeping its settings beside it.
mkdir -p "$work/a" "$work/bin" "$work/capturas"
cp "$exe" "$work/a/lentevisor"
cp "$pattern" "$work/bin/"
printf '[General]\nFirstRun=0\nHotKeyEnEscritorio=1\nCheckNoMostrarMsgGuardada=1\nUltimoFormato=PNG\ncarpetaCapturas=%s/\n' \
  "$work/capturas" > "$work/a/Lentevisor.ini"
bash "$session" start "$s" || exit $?
chown -R "$(stat -c %U "$s/home"):" "$work/a" "$work/bin" "$work/capturas"
run() { bash "$session" run "$s" "$@"; }
key() { run /usr/bin/python3 "$here/gnome-key.py" "$@" || fail "the keyboard did not type $*"; }

run env QT_QPA_PLATFORM=xcb "$work/a/lentevisor" > "$work/lentevisor.log" 2>&1 &
pids+=($!)
# Its socket is there once its window is up, the keys bound before.
wait_for 60 test -S "$s/xdg/lentevisor.socket" || fail "the program did not come up"
grep -q "Hot-key no activada" "$work/lentevisor.log" && fail "a key was not bound"
bound() { run gsettings get org.gnome.settings-daemon.plugins.media-keys custom-keybindings | grep -q "/"; }
bound || fail "no custom keybinding in GNOME's settings"

# GNOME runs custom keybindings through its media-keys daemon, which
# gnome-session starts at login. Started here once the keys are bound: in
# this headless session a daemon already running regrabs a binding added
# meanwhile, but GNOME Shell never hands it the key.
run /usr/libexec/gsd-media-keys > "$work/media-keys.log" 2>&1 &
pids+=($!)
media_keys() { run gdbus introspect --session --dest org.gnome.SettingsDaemon.MediaKeys \
  --object-path /org/gnome/SettingsDaemon/MediaKeys; }
wait_for 60 media_keys || fail "gsd-media-keys did not come up"

# A native Wayland window with the keyboard (GNOME starts in the overview: left first).
run env QT_QPA_PLATFORM=wayland "$work/bin/$(basename "$pattern")" 0 0 400 300 > "$work/native.log" 2>&1 &
pids+=($!)
focused() { [ "$(tail -n 1 "$work/native.log")" = focused ]; }
for _ in $(seq 10); do
  focused && break
  key Escape
  wait_for 3 focused && break
done
if ! focused; then
  grep -q 'platform plugin "wayland"' "$work/native.log" && { echo "Qt's Wayland plugin (qt6-wayland) missing" >&2; exit 77; }
  fail "the native Wayland window never had the keyboard"
fi
log "native Wayland window focused; pressing Ctrl+F12"

has_file() { test -n "$(ls "$work/capturas")"; }
# The daemon grabs its keys a moment after it takes its name on the bus.
for _ in $(seq 6); do
  focused || key Escape
  key ctrl+F12
  wait_for 5 has_file && break
done
has_file || fail "Ctrl+F12 made no capture"
file=$work/capturas/$(ls "$work/capturas" | head -1)
log "captured $(basename "$file")"
case "$file" in *.png) ;; *) fail "not a PNG: $file" ;; esac

rm -f "$work/capturas"/*
main_window() { run xdotool search --all --onlyvisible --name "$1" 2>/dev/null | head -1; }
recording() { [ -n "$(main_window '^Grabando ')" ]; }
not() { ! "$@"; }
# The first recording: GNOME asks which monitor to share, and the same key
# again, while it asks, stops it at once (the question taken away, the
# program answering) with no file and no error.
key ctrl+shift+F12
wait_for 30 recording || fail "Ctrl+Shift+F12 did not start a recording"
key ctrl+shift+F12
wait_for 15 not recording || fail "the second Ctrl+Shift+F12 did not end the recording while GNOME asked"
[ -z "$(ls "$work/capturas")" ] || fail "a recording stopped before its first frame left a file: $(ls "$work/capturas")"
[ -z "$(main_window '^Error$')" ] || fail "a recording stopped before its first frame was told as an error"
log "stopped while GNOME asked which monitor to share"
# A user asks again once the question has left the screen: asked while
# GNOME's portal still takes the first one down, it refuses the new screen
# cast now and then (an "Error" box says so), which is not this test's point.
asked_until=$SECONDS
run /usr/bin/python3 "$here/portal-share.py" "$work/none" gone > "$work/gone.log" 2>&1 \
  || fail "GNOME's question stayed on the screen after the recording stopped"
log "GNOME's question left the screen $((SECONDS - asked_until)) s after the stop"

# The second: the monitor chosen as a user would, then stopped into a file.
key ctrl+shift+F12
wait_for 30 recording || fail "Ctrl+Shift+F12 did not start the second recording"
run /usr/bin/python3 "$here/portal-share.py" "$work/shared" > "$work/share.log" 2>&1 &
pids+=($!)
frames() { run xdotool getwindowname "$(main_window '^Grabando ')" | grep -Eq '\(([1-9]|[0-9]{2,}) cuadros'; }
wait_for 60 frames || fail "no frames once the monitor was chosen"
touch "$work/shared"
key ctrl+shift+F12
wait_for 30 not recording || fail "the Ctrl+Shift+F12 after the chooser did not end the recording"
wait_for 30 has_file || fail "Ctrl+Shift+F12 did not end the recording into a file"
file=$work/capturas/$(ls "$work/capturas" | head -1)
case "$file" in *.gif) ;; *) fail "not a GIF: $file" ;; esac
log "recorded $(basename "$file")"
echo PASS
