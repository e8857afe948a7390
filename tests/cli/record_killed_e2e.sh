#!/usr/bin/env bash
# record_killed_e2e.sh CLI: `lentevisor-cli record` ended the hard way on a live
# X display (run it under scripts/with-x.sh). Whatever ends it, the file holds
# every frame grabbed, each within a second of its grab, as a GIF that giflib
# and ImageMagick read: killed (SIGKILL) over a still screen, killed after the
# screen changed, and ended by SIGHUP (its terminal closed), which finishes the
# file as SIGINT and SIGTERM do.
set -u
cli=$1
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"

# Up to 20 s: a loaded machine may be slow, but a frame that never comes fails.
wait_for() {
    local end=$((SECONDS + 20))
    while [ $SECONDS -lt $end ]; do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
    return 1
}
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
# giflib's reading of the file: its images, and their delays added up (only
# where giflib reads the file to its trailer).
gif_images() { giftext "$1" 2>/dev/null | grep -q 'terminated normally' && giftext "$1" | grep -c '^Image #'; }
gif_delay() { giftext "$1" | awk '/DelayTime:/ {s += $2} END {print s + 0}'; }
has_images() { n=$(gif_images "$1") && [ "$n" -ge "$2" ]; }
lasts() { has_images "$1" 1 && [ "$(gif_delay "$1")" -ge "$2" ]; }

AREA=0,0,320,240
xsetroot -solid '#336699'
xlogo -geometry 100x80+20+30 -fg '#ffcc00' -bg '#802020' & pids+=($!)
logo_id() { xwininfo -name xlogo 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p'; }
logo_shown() { [ -n "$(logo_id)" ]; }
wait_for logo_shown || { fail "xlogo never showed"; exit 1; }
id=$(logo_id)
snap() { import -window root -crop 320x240+0+0 +repage "$1"; }
settled() { snap "$work/a.png"; sleep 0.15; snap "$work/b.png"; [ "$(differing "$work/a.png" "$work/b.png")" = 0 ]; }
# The two screens of the scene, taken beforehand to compare the frames with.
move_to() { xdotool windowmove "$id" $1 $2; wait_for settled || fail "the screen never settled at $1 $2"; }
move_to 140 90; cp "$work/b.png" "$work/second.png"
move_to 20 30; cp "$work/b.png" "$work/first.png"

record() { "$cli" record --rect $AREA --duration 60 --fps 10 --no-pointer -o "$1" > "$1.out" 2> "$1.err" & rec=$!; pids+=($rec); }
# The last frame as ImageMagick draws it over the ones before.
last_frame() { convert "$1" -coalesce "$work/coalesced-%03d.png" && ls "$work"/coalesced-*.png | tail -1; }
ends_with() { rm -f "$work"/coalesced-*.png; local last; last=$(last_frame "$1") && [ "$(differing "$last" "$2")" = 0 ]; }
check_whole() { # file, fewest images, screen it ends with, what
    local n; n=$(gif_images "$1") || { fail "$4: giflib does not read the file to its trailer"; return; }
    [ "$n" -ge "$2" ] || fail "$4: giflib reads $n images, not $2 or more"
    rm -f "$work"/coalesced-*.png
    local last; last=$(last_frame "$1") || { fail "$4: ImageMagick cannot read the file"; return; }
    [ "$(differing "$last" "$3")" = 0 ] || fail "$4: the last frame is not the screen at the end"
}

# --- a still screen, killed: its one frame, lasting the time recorded so far ---
record "$work/still.gif"
wait_for lasts "$work/still.gif" 150 || fail "still: after 20 s the file holds no frame lasting 1.5 s"
kill -9 $rec; wait $rec 2>/dev/null
check_whole "$work/still.gif" 1 "$work/first.png" "still"
[ "$(gif_images "$work/still.gif")" = 1 ] || fail "still: more than one image of a still screen"
delay=$(gif_delay "$work/still.gif")
[ "$delay" -ge 150 ] || fail "still: the frame lasts $delay cs"

# --- the screen changes, then the kill: the frame after the change is there ---
record "$work/changed.gif"
wait_for has_images "$work/changed.gif" 1 || fail "changed: no first frame"
xdotool windowmove "$id" 140 90
wait_for ends_with "$work/changed.gif" "$work/second.png" || fail "changed: the frame after the change never reached the file"
kill -9 $rec; wait $rec 2>/dev/null
check_whole "$work/changed.gif" 2 "$work/second.png" "changed"
move_to 20 30

# --- SIGHUP: the recording ends as with Ctrl+C, the file finished ---
record "$work/hangup.gif"
wait_for has_images "$work/hangup.gif" 1 || fail "hangup: no first frame"
kill -HUP $rec; wait $rec; status=$?
[ $status = 0 ] || fail "hangup: exit $status ($(cat "$work/hangup.gif.err"))"
[ "$(cat "$work/hangup.gif.out")" = "$work/hangup.gif" ] || fail "hangup: printed \"$(cat "$work/hangup.gif.out")\""
check_whole "$work/hangup.gif" 1 "$work/first.png" "hangup"

[ $failures = 0 ] && echo "record killed e2e: all passed"
exit $((failures > 0))
