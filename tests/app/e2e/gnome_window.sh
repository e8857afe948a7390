#!/usr/bin/env bash
# gnome_window.sh LENTEVISOR PATTERN_WINDOW SESSION_SCRIPT: the window as an
# X11 client on a headless GNOME Shell (which cuts its hole, as it honours
# the X shape), its screen read through the desktop portal: after the two
# warnings that there are no global keys, "Capturar!" saves the hole, equal
# pixel for pixel to the portal's own screenshot of that area (the pattern
# beneath, with the window's shadow along the edges), and leaves no file of
# the portal's behind; and a recording, through the portal's screen cast
# once the user has chosen the monitor, holds the screen beneath the hole;
# at scale 2 the caption counts the physical pixels of a capture.
set -u
exe=$1; pattern_window=$2; session=$3
here=$(cd "$(dirname "$session")" && pwd)
for p in compare xdotool; do command -v $p >/dev/null || { echo "$p missing" >&2; exit 77; }; done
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

# A copy of the program in a folder of its own, with its settings file
# beside it: no first-run help, no post-capture dialog, BMP files.
mkdir -p "$work/app" "$work/capturas" "$work/shots"
cp "$exe" "$work/app/lentevisor"; cp "$pattern_window" "$work/app/"
pattern_window=$work/app/$(basename "$pattern_window")
printf '[General]\ntop=120\nleft=150\nwidth=357\nheight=313\nFirstRun=0\nUltimoFormato=BMP\nCheckNoMostrarMsgGuardada=1\nHotKeyEnEscritorio=0\ncarpetaCapturas=%s/capturas/\n' \
    "$work" > "$work/app/Lentevisor.ini"
bash "$session" start "$s" || exit $?
chown -R "$(stat -c %U "$s/home"):" "$work/app" "$work/capturas" "$work/shots"
run() { bash "$session" run "$s" "$@"; }
shot() { run /usr/bin/python3 "$here/portal-shot.py" "$1"; }
leftovers() { find "$s/home" -maxdepth 2 -type f -name 'Screenshot*'; }

# Beneath the hole, a pattern; the overview GNOME Shell starts in is left.
run env QT_QPA_PLATFORM=xcb "$pattern_window" 100 100 601 501 "$work/app/pattern.png" > "$work/pattern.log" 2>&1 &
pids+=($!)
wait_for 60 test -s "$work/app/pattern.png" ||
    fail "the pattern window did not start: $(cat "$work/pattern.log"; cat "$s/env"; tail -n 20 "$s/shell.log")"
run /usr/bin/python3 "$here/gnome-key.py" Escape

run env QT_QPA_PLATFORM=xcb "$work/app/lentevisor" > "$work/lentevisor.log" 2>&1 &
pids+=($!)
# No global keys on this desktop: the program says so for each, before its window shows.
# Each box is answered once, and the next looked for only once it has gone.
answered=
dismiss() {
    local box; box=$(run xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null | grep -vxF "${answered:-none}" | head -1)
    [ -n "$box" ] || return 1
    run xdotool windowactivate --sync "$box" key Return && answered=$box
}
gone() { ! run xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null | grep -qxF "$answered"; }
for key in CTRL+F12 CTRL+SHIFT+F12; do
    wait_for 20 dismiss 'Hot-key no activada' || fail "no warning for $key: $(cat "$work/lentevisor.log")"
    wait_for 10 gone 'Hot-key no activada' || fail "the warning for $key did not close"
done
main_window() { run xdotool search --all --onlyvisible --name '^Lentevisor - por Quirovan' 2>/dev/null | head -1; }
has_main_window() { [ -n "$(main_window)" ]; }
wait_for 20 has_main_window || fail "no main window"
win=$(main_window)
# The hole: 4 pixels in from the left, right and bottom, 59 from the top.
hole() {
    eval "$(run xdotool getwindowgeometry --shell "$win")"
    HX=$((X + 4)); HY=$((Y + 59)); HW=$((WIDTH - 8)); HH=$((HEIGHT - 63))
}
hole
# Now and then GNOME Shell keeps a new window where it first put it (in the
# middle), not where the program then moves it: put over the pattern again.
if [ $((HX + HW)) -gt 701 ] || [ $((HY + HH)) -gt 601 ]; then
    echo "-- GNOME Shell left the window at $X,$Y: moved to 150,120" >&2
    run xdotool windowmove --sync "$win" 150 120
    hole
fi
# GNOME Shell draws the window's shadow into the edges of the hole too: the
# pattern shows unchanged only in its middle, 30 pixels in from the edges.
inner() { convert "$1" -crop $((HW - 60))x$((HH - 60))+30+30 +repage "$2"; }
convert "$work/app/pattern.png" -crop ${HW}x${HH}+$((HX - 100))+$((HY - 100)) +repage "$work/pattern-hole.png"
inner "$work/pattern-hole.png" "$work/pattern-inner.png"
# Ready once the portal shows the pattern through the hole (the overview,
# which a new window may bring back, is left each time).
# What the last look saw, for the failure's message.
seen=
hole_shows_pattern() {
    run /usr/bin/python3 "$here/gnome-key.py" Escape
    seen=$(shot "$work/shots/screen.png" 2>&1) || { seen="no picture from the portal: $seen"; return 1; }
    convert "$work/shots/screen.png" -crop ${HW}x${HH}+${HX}+${HY} +repage "$work/seen.png" &&
        inner "$work/seen.png" "$work/seen-inner.png" || { seen="the portal's picture is not of this screen"; return 1; }
    seen="$(differing "$work/seen-inner.png" "$work/pattern-inner.png") pixels of the hole's middle differ from the pattern"
    [ "${seen%% *}" = 0 ]
}
wait_for 90 hole_shows_pattern ||
    fail "the pattern never showed through the hole ($seen): $(cat "$work/lentevisor.log"; tail -n 20 "$s/xdp.log" "$s/shell.log")"

# "Capturar!", on the toolbar strip that starts at 4, 22.
run xdotool mousemove --sync $((X + 4 + 40)) $((Y + 22 + 18)) click 1
saved() { [ -n "$(ls "$work/capturas")" ]; }
wait_for 20 saved || fail "nothing saved: $(cat "$work/lentevisor.log")"
file=$work/capturas/$(ls "$work/capturas" | head -1)
size_now() { stat -c %s "$file"; }
settled() { local a; a=$(size_now); sleep 0.3; [ "$a" -gt 0 ] && [ "$a" = "$(size_now)" ]; }
wait_for 10 settled || fail "$file is still being written"
[ -z "$(leftovers)" ] || fail "the portal's file was left behind: $(leftovers)"

# The portal's own picture of the hole's area (the pointer moved off it first).
run xdotool mousemove 1200 700
shot "$work/shots/screen.png" || fail "no screenshot from the portal"
convert "$work/shots/screen.png" -crop ${HW}x${HH}+${HX}+${HY} +repage "$work/expected.png"
[ "$(identify -format %wx%h "$file")" = "${HW}x$HH" ] || fail "capture is $(identify -format %wx%h "$file"), hole ${HW}x$HH"
[ "$(differing "$file" "$work/expected.png")" = 0 ] || fail "the hole's capture is not the portal's picture of it"
inner "$file" "$work/capture-inner.png"
[ "$(differing "$work/capture-inner.png" "$work/pattern-inner.png")" = 0 ] || fail "the hole's capture is not the pattern beneath it"

# A recording, asked of the running program as a key bound in the desktop
# asks it: the portal's screen cast, once the monitor is chosen in GNOME's
# chooser (answered as a user would), holds the screen beneath the hole;
# the same again stops it, and the window is back in frame mode.
caption_is() { [ "$(run xdotool getwindowname "$win")" = "$1" ]; }
recorded_frames() { run xdotool getwindowname "$win" | grep -Eq '^Grabando 00:[0-9]{2} \(([2-9]|[0-9]{2,}) cuadros(, [0-9]+ omitidos)?\)$'; }
run "$work/app/lentevisor" --record || fail "--record not taken"
run /usr/bin/python3 "$here/portal-share.py" "$work/shared" > /dev/null 2>&1 &
pids+=($!)
# No other pointer moves meanwhile: the chooser's clicks are the pointer's.
wait_for 60 recorded_frames || fail "no recording: \"$(run xdotool getwindowname "$win")\": $(cat "$work/lentevisor.log")"
touch "$work/shared"
run "$work/app/lentevisor" --record || fail "the second --record not taken"
gif() { ls "$work/capturas" | grep '\.gif$' | head -1; }
has_gif() { [ -n "$(gif)" ]; }
wait_for 20 has_gif || fail "no GIF: $(cat "$work/lentevisor.log")"
file=$work/capturas/$(gif)
wait_for 10 settled && wait_for 10 caption_is "Lentevisor - por Quirovan (${HW}px por ${HH}px)" || fail "the recording did not finish"
convert "$file[0]" "$work/frame.png" 2>/dev/null || fail "the recording holds no frame"
[ "$(identify -format %wx%h "$work/frame.png")" = "${HW}x$HH" ] || fail "frames of $(identify -format %wx%h "$work/frame.png")"
# A GIF keeps at most 256 of the pattern's many colours: near it, not equal.
inner "$work/frame.png" "$work/frame-inner.png"
error=$(compare -metric MAE "$work/frame-inner.png" "$work/pattern-inner.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' | awk '{printf "%d", $1 * 100}')
[ "$error" -lt 5 ] || fail "the recording's first frame is not the pattern beneath the hole (mean error $error%)"

# At scale 2 (a HiDPI monitor, the layout in logical pixels) the caption
# counts the physical pixels a capture of the hole holds: twice the hole.
bash "$session" stop "$s"
LV_GNOME_SIZE=2560x1600 LV_GNOME_SCALE=2 bash "$session" start "$s" || exit $?
run env QT_QPA_PLATFORM=xcb "$work/app/lentevisor" > "$work/lentevisor.log" 2>&1 &
pids+=($!)
answered=
for key in CTRL+F12 CTRL+SHIFT+F12; do
    wait_for 20 dismiss 'Hot-key no activada' || fail "scale 2: no warning for $key: $(cat "$work/lentevisor.log")"
    wait_for 10 gone 'Hot-key no activada' || fail "scale 2: the warning for $key did not close"
done
wait_for 20 has_main_window || fail "scale 2: no main window"
win=$(main_window)
wait_for 10 caption_is "Lentevisor - por Quirovan ($((2 * HW))px por $((2 * HH))px)" ||
    fail "scale 2: the caption is \"$(run xdotool getwindowname "$win")\", for a hole of ${HW}x$HH"
# And the capture of the hole holds them: the portal's own picture of that
# area, in physical pixels, over the pattern (which GNOME draws scaled up).
run env QT_QPA_PLATFORM=xcb "$pattern_window" 100 100 601 501 "$work/app/pattern2.png" > "$work/pattern2.log" 2>&1 &
pids+=($!)
wait_for 60 test -s "$work/app/pattern2.png" || fail "scale 2: the pattern window did not start"
rm -f "$work/capturas"/*
hole
# The new window brings the overview back: left, until the hole shows the
# pattern (many colours where the overview has a few).
hole_shows_pattern2() {
    run /usr/bin/python3 "$here/gnome-key.py" Escape
    shot "$work/shots/screen2.png" &&
        [ "$(convert "$work/shots/screen2.png" -crop $((2 * HW))x$((2 * HH))+$((2 * HX))+$((2 * HY)) +repage \
            -format %k info:)" -gt 1000 ]
}
wait_for 90 hole_shows_pattern2 || fail "scale 2: the pattern never showed through the hole"
run xdotool windowactivate --sync "$win" mousemove --sync $((X + 4 + 40)) $((Y + 22 + 18)) click 1
wait_for 20 saved || fail "scale 2: nothing saved: $(cat "$work/lentevisor.log")"
file=$work/capturas/$(ls "$work/capturas" | head -1)
wait_for 10 settled || fail "scale 2: $file is still being written"
run xdotool mousemove 1200 700
shot "$work/shots/screen2.png" || fail "scale 2: no screenshot from the portal"
convert "$work/shots/screen2.png" -crop $((2 * HW))x$((2 * HH))+$((2 * HX))+$((2 * HY)) +repage "$work/expected2.png"
[ "$(identify -format %wx%h "$file")" = "$((2 * HW))x$((2 * HH))" ] || fail "scale 2: the capture is $(identify -format %wx%h "$file")"
[ "$(differing "$file" "$work/expected2.png")" = 0 ] ||
    fail "scale 2: the hole's capture is not the portal's picture of it ($(differing "$file" "$work/expected2.png") pixels differ)"
echo PASS
