#!/usr/bin/env bash
# record_e2e.sh CLI: drives `lentevisor-cli record` on a live X display without
# a window manager (run it under scripts/with-x.sh) over a scripted scene, and
# checks the GIF with ImageMagick: every frame, drawn over the ones before
# (-coalesce), is the screen as it stood in one of the scene's steps; the
# delays add up to the time recorded; the file loops; Ctrl+C finishes it.
set -u
cli=$1
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"

wait_for() { for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; return 1; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
# The delays of a GIF's frames in centiseconds, added up.
total_delay() { identify -format '%T\n' "$1" | awk '{s += $1} END {print s + 0}'; }
frame_count() { identify "$1" | wc -l; }

AREA=0,0,320,240
xsetroot -solid '#336699'
xlogo -geometry 100x80+20+30 -fg '#ffcc00' -bg '#802020' & pids+=($!)
logo_id() { xwininfo -name xlogo 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p'; }
logo_shown() { [ -n "$(logo_id)" ]; }
wait_for logo_shown || { fail "xlogo never showed"; exit 1; }
id=$(logo_id)
snap() { import -window root -crop 320x240+0+0 +repage "$1"; }

# The scene: the logo steps right and down, then grows; each step's screen
# is taken once beforehand, to compare the frames with.
steps=("20 30" "60 50" "100 70" "140 90" "180 110")
step_to() { xdotool windowmove "$id" $1 $2; }
settled() { snap "$work/a.png"; sleep 0.15; snap "$work/b.png"; [ "$(differing "$work/a.png" "$work/b.png")" = 0 ]; }
for i in "${!steps[@]}"; do
    step_to ${steps[$i]}
    wait_for settled || fail "step $i never settled"
    cp "$work/b.png" "$work/step$i.png"
done
step_to ${steps[0]}; wait_for settled

# Every frame of an animation (GIF or WebP), drawn over the ones before, is
# one of the scene's steps, in order, ending with the last; sets `frames`.
check_steps() { # file, what
    rm -f "$work"/frame-*.png
    convert "$1" -coalesce "$work/frame-%03d.png" || { fail "$2: ImageMagick cannot read the file"; return; }
    local last=-1 match f i
    frames=0
    for f in "$work"/frame-*.png; do
        frames=$((frames + 1)); match=-1
        for i in "${!steps[@]}"; do
            if [ "$(differing "$f" "$work/step$i.png")" = 0 ]; then match=$i; break; fi
        done
        if [ $match -lt 0 ]; then fail "$2: $(basename "$f") is none of the scene's steps"; continue; fi
        [ $match -ge $last ] || fail "$2: $(basename "$f") goes back to step $match"
        last=$match
    done
    [ $last = 4 ] || fail "$2: the last frame shows step $last, not the last step"
}

# --- the scene recorded: every frame is one of the steps, in order ---
( for i in 1 2 3 4; do sleep 0.5; step_to ${steps[$i]}; done ) & mover=$!
out=$("$cli" record --rect $AREA --duration 3 --fps 10 --no-pointer -o "$work/scene.gif") || fail "scene: exit $?"
wait $mover
[ "$out" = "$work/scene.gif" ] || fail "scene: printed \"$out\""
check_steps "$work/scene.gif" scene
# Each step stands for 0.5 s, but on a loaded machine a grab may come only
# after two steps have passed: at least one step between the first and the
# last is in it.
[ $frames -ge 3 ] && [ $frames -le 30 ] || fail "scene: $frames frames"
delay=$(total_delay "$work/scene.gif")
[ "$delay" -ge 294 ] && [ "$delay" -le 306 ] || fail "scene: the delays add up to $delay cs, not 3 s"
grep -q NETSCAPE2.0 "$work/scene.gif" || fail "scene: no loop extension"

# Half a second of the last step in the compact mode into FILE: every frame
# is the screen as it stands, each pixel within 11% of the colour cube.
check_compact() { # file, what
    "$cli" record --rect $AREA --duration 0.5 --fps 10 --no-pointer --quality compact -o "$1" >/dev/null \
        || fail "$2: exit $?"
    rm -f "$work"/near-*.png
    convert "$1" -coalesce "$work/near-%03d.png" || fail "$2: ImageMagick cannot read the file"
    local f off
    for f in "$work"/near-*.png; do
        off=$(compare -fuzz 11% -metric AE "$f" "$work/step4.png" null: 2>&1 | sed 's/ .*//')
        [ "$off" = 0 ] || fail "$2: $(basename "$f") has $off pixels off the screen by more than 11%"
    done
}

# --- the compact mode: within its tolerance (16 a channel: at most 28 apart) ---
check_compact "$work/compact.gif" compact

# --- WebP, chosen by the file's extension: the same scene, lossless; the
# frames' durations (libwebp's webpmux reads them) add up to the time
# recorded, and libwebp's checker finds nothing wrong ---
step_to ${steps[0]}; wait_for settled
( for i in 1 2 3 4; do sleep 0.5; step_to ${steps[$i]}; done ) & mover=$!
out=$("$cli" record --rect $AREA --duration 3 --fps 10 --no-pointer -o "$work/scene.webp") || fail "webp: exit $?"
wait $mover
[ "$out" = "$work/scene.webp" ] || fail "webp: printed \"$out\""
webpinfo -quiet "$work/scene.webp" || fail "webp: webpinfo finds the file wrong"
check_steps "$work/scene.webp" webp
[ $frames -ge 3 ] && [ $frames -le 30 ] || fail "webp: $frames frames"
ms=$(webpmux -info "$work/scene.webp" | awk '$1 ~ /^[0-9]+:$/ {s += $7} END {print s + 0}')
[ "$ms" -ge 2940 ] && [ "$ms" -le 3060 ] || fail "webp: the durations add up to $ms ms, not 3 s"
# Lossy: VP8 at its quality stays as near on this scene.
check_compact "$work/lossy.webp" "lossy webp"

# --- Ctrl+C stops early and the file is whole ---
"$cli" record --rect $AREA --duration 60 --fps 10 --no-pointer -o "$work/stopped.gif" > "$work/stopped.out" & rec=$!
sleep 1.5; step_to ${steps[2]}; sleep 0.5
start=$(date +%s%N); kill -INT $rec; wait $rec; status=$?; stopped_in=$((($(date +%s%N) - start) / 1000000))
[ $status = 0 ] || fail "sigint: exit $status"
[ $stopped_in -lt 2000 ] || fail "sigint: took $stopped_in ms to stop"
[ "$(cat "$work/stopped.out")" = "$work/stopped.gif" ] || fail "sigint: printed \"$(cat "$work/stopped.out")\""
delay=$(total_delay "$work/stopped.gif")
# About 2 s from the start, less what the program takes to start grabbing.
[ "$delay" -ge 100 ] && [ "$delay" -le 250 ] || fail "sigint: the delays add up to $delay cs, not about 2 s"
convert "$work/stopped.gif" -coalesce "$work/stop-%03d.png" || fail "sigint: ImageMagick cannot read the file"
lastframe=$(ls "$work"/stop-*.png | tail -1)
[ "$(differing "$lastframe" "$work/step2.png")" = 0 ] || fail "sigint: the last frame is not the screen at the stop"

# --- the pointer is drawn in unless --no-pointer ---
step_to ${steps[0]}; wait_for settled
xdotool mousemove 250 200
"$cli" record --rect $AREA --duration 0.3 --fps 10 -o "$work/pointer.gif" >/dev/null || fail "pointer: exit $?"
"$cli" record --rect $AREA --duration 0.3 --fps 10 --no-pointer -o "$work/nopointer.gif" >/dev/null || fail "no pointer: exit $?"
convert "$work/pointer.gif[0]" "$work/pointer.png"; convert "$work/nopointer.gif[0]" "$work/nopointer.png"
[ "$(differing "$work/nopointer.png" "$work/step0.png")" = 0 ] || fail "no pointer: the frame is not the screen"
n=$(differing "$work/pointer.png" "$work/step0.png")
[ "${n:-0}" -gt 20 ] || fail "pointer: only $n pixels show a pointer"
# Only around the pointer's place.
convert "$work/pointer.png" -crop 200x150+0+0 +repage "$work/pointer-far.png"
convert "$work/step0.png" -crop 200x150+0+0 +repage "$work/step0-far.png"
n_far=$(differing "$work/pointer-far.png" "$work/step0-far.png")
[ "$n_far" = 0 ] || fail "pointer: $n_far pixels changed away from the pointer"

# --- failures: exit statuses as for capture ---
"$cli" record --rect $AREA --duration 1 -o "$work/no/such/folder/x.gif" 2>"$work/err" >/dev/null
[ $? = 1 ] || fail "missing folder: exit status"
grep -q "cannot write the recording" "$work/err" || fail "missing folder: said \"$(cat "$work/err")\""
"$cli" record --rect $AREA -o "$work/x.gif" 2>/dev/null
[ $? = 2 ] || fail "no --duration: not a usage error"
DISPLAY= "$cli" record --rect $AREA --duration 1 -o "$work/x.gif" 2>/dev/null
[ $? = 1 ] || fail "no display: exit status"

[ $failures = 0 ] && echo "record e2e: all passed"
exit $((failures > 0))
