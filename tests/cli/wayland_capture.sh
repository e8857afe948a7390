#!/usr/bin/env bash
# wayland_capture.sh CAPTURE_HELPER SESSION_SCRIPT VIRTUAL_POINTER: on a headless sway (a
# wlroots compositor) at output scale 1 and 2, `capture` and `record` read
# the screen through wlr-screencopy themselves, with no X display and no grim
# on PATH: their pictures equal grim's grab of the same area pixel for pixel,
# in physical pixels, across two outputs too, and so do a recording's frames;
# where no compositor answers nothing is
# saved and the reason is given; the pointer, put there by a virtual pointer of
# ours, is in the frames as in grim's grab with the pointer.
set -u
helper=$1; session=$2; pointer=$3
command -v grim >/dev/null && command -v compare >/dev/null || { echo "grim or ImageMagick missing" >&2; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
sessions=()
cleanup() { for s in "${sessions[@]}"; do bash "$session" stop "$s"; done; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Number of pixels that differ between two pictures.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
# The same within 1% a channel: a GIF's palette may round the many greys of
# the pointer's edge averaged at scale 2.
near() { compare -metric AE -fuzz 1% "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
size() { identify -format %wx%h "$1" 2>/dev/null; }

# The session's user runs our copy of the helper and writes into a folder of
# its own; an empty folder as PATH shows that grim is not what reads the screen.
mkdir -p "$work/bin" "$work/nogrim"
cp "$helper" "$pointer" "$work/bin/"
helper=$work/bin/$(basename "$helper"); pointer=$work/bin/$(basename "$pointer")

bash "$(dirname "$session")/background.sh" "$work/background.png"

for scale in 1 2; do
    s=$work/session$scale; out=$work/out$scale
    LV_WAYLAND_SCALE=$scale bash "$session" start "$s" || exit $?
    sessions+=("$s")
    mkdir -p "$out"; chown "$(stat -c %U "$s/home"):" "$out"
    run() { bash "$session" run "$s" "$@"; }
    run swaymsg output HEADLESS-1 bg "$work/background.png" stretch >/dev/null
    # The output is 1280x800 pixels: at scale 2 the desktop is 640x400, with
    # the same background. Ready once the yellow shows at its place.
    shown() {
        run grim -g "$((300 / scale)),$((500 / scale)) 1x1" -t ppm - 2>/dev/null |
            convert ppm:- -format '%[hex:p{0,0}]' info: 2>/dev/null | grep -qi '^F0E020'
    }
    for _ in $(seq 100); do shown && break; sleep 0.1; done
    # A compositor that cannot allocate its buffers (no writable /dev/shm, as
    # in a chroot that binds /dev without its mounts) gives no picture to
    # anyone, grim included: nothing of ours to test there.
    if ! shown && grep -q "Failed to allocate buffer" "$s/sway.log"; then
        echo "sway cannot allocate its buffers here (is /dev/shm a writable tmpfs?): skipped" >&2
        exit 77
    fi
    shown || { fail "scale $scale: the background never showed"; continue; }

    # An odd rectangle across colour borders (the same part of the
    # background at both scales), and the whole screen.
    X=$((182 / scale)); Y=$((354 / scale)); W=$((scale == 1 ? 351 : 175)); H=$((scale == 1 ? 251 : 125))
    run grim -g "$X,$Y ${W}x$H" "$out/grim-rect.png"
    run grim "$out/grim-full.png"
    [ "$(size "$out/grim-rect.png")" = "$((W * scale))x$((H * scale))" ] ||
        fail "scale $scale: grim's own grab is $(size "$out/grim-rect.png")"
    for case in "rect png" "rect bmp" "full png" "full bmp"; do
        set -- $case; mode=$1; fmt=$2; file=$out/$mode.$fmt
        args=(capture --mode "$mode" --format "$fmt" -o "$file")
        [ "$mode" = rect ] && args+=(--rect "$X,$Y,$W,$H")
        # No X display needed: DISPLAY is taken away.
        run env -u DISPLAY "$helper" "${args[@]}" 2> "$out/stderr" || fail "scale $scale, $case: exit $?: $(cat "$out/stderr")"
        [ "$(size "$file")" = "$(size "$out/grim-$mode.png")" ] || fail "scale $scale, $case: size $(size "$file")"
        [ "$(differing "$file" "$out/grim-$mode.png")" = 0 ] || fail "scale $scale, $case: not grim's pixels"
    done

    # Nor grim on PATH: the picture is still grim's.
    run env -u DISPLAY PATH="$work/nogrim" "$helper" capture --mode rect --rect "$X,$Y,$W,$H" --format png \
        -o "$out/nogrim.png" 2> "$out/stderr" || fail "scale $scale, no grim on PATH: exit $?: $(cat "$out/stderr")"
    [ "$(differing "$out/nogrim.png" "$out/grim-rect.png")" = 0 ] || fail "scale $scale, no grim on PATH: not grim's pixels"

    # A recording's frames are in physical pixels too: its first frame is grim's grab.
    run env -u DISPLAY "$helper" record --rect "$X,$Y,$W,$H" --duration 1 --no-pointer \
        -o "$out/rec.gif" > /dev/null 2> "$out/stderr" || fail "scale $scale, record: exit $?: $(cat "$out/stderr")"
    convert "$out/rec.gif[0]" "$out/frame0.png" 2>/dev/null || fail "scale $scale, record: no GIF"
    [ "$(size "$out/frame0.png")" = "$((W * scale))x$((H * scale))" ] || fail "scale $scale, record: frame of $(size "$out/frame0.png")"
    [ "$(differing "$out/frame0.png" "$out/grim-rect.png")" = 0 ] || fail "scale $scale, record: first frame differs"

    # Without sway's IPC (another wlroots compositor) the outputs' places come
    # from xdg-output: a rectangle and the whole screen are still grim's.
    for mode in rect full; do
        args=(capture --mode "$mode" --format png -o "$out/noipc-$mode.png")
        [ "$mode" = rect ] && args+=(--rect "$X,$Y,$W,$H")
        run env -u SWAYSOCK "$helper" "${args[@]}" 2> "$out/stderr" || fail "scale $scale, no IPC, $mode: exit $?: $(cat "$out/stderr")"
        [ "$(differing "$out/noipc-$mode.png" "$out/grim-$mode.png")" = 0 ] || fail "scale $scale, no IPC, $mode: not grim's pixels"
    done

    # Where WAYLAND_DISPLAY names no compositor: exit 1, the reason, no file.
    for args in "capture --mode rect --rect $X,$Y,$W,$H --format png -o $out/none.png" \
        "record --rect $X,$Y,$W,$H --duration 1 -o $out/none.gif"; do
        # shellcheck disable=SC2086
        run env WAYLAND_DISPLAY=no-such-compositor LV_DESKTOP_BACKEND=wlroots "$helper" $args > "$out/stdout" 2> "$out/stderr"
        status=$?
        [ "$status" = 1 ] || fail "no compositor, $args: exit $status, expected 1"
        grep -q "cannot reach the Wayland compositor no-such-compositor" "$out/stderr" ||
            fail "no compositor, $args: the reason is not given: $(cat "$out/stderr")"
        [ -s "$out/stdout" ] && fail "no compositor, $args: printed $(cat "$out/stdout")"
    done
    ls "$out"/none.* >/dev/null 2>&1 && fail "no compositor: a file was left behind"

    # The pointer: a headless sway has none until a pointer device comes, then
    # it is put inside the area. The frames of a recording that asks for it
    # (the default) show it as grim's grab with the pointer does.
    run grim -g "$X,$Y ${W}x$H" "$out/before-pointer.png"
    run "$pointer" 0 0 1 1 > "$out/pointer.out" 2>&1 &
    pointer_pid=$!
    for _ in $(seq 100); do grep -q moved "$out/pointer.out" && break; sleep 0.1; done
    run swaymsg seat seat0 cursor set "$((X + 20))" "$((Y + 20))" >/dev/null
    pointer_shown() {
        run grim -c -g "$X,$Y ${W}x$H" "$out/grim-pointer.png" &&
            [ "$(differing "$out/grim-pointer.png" "$out/before-pointer.png")" != 0 ]
    }
    for _ in $(seq 100); do pointer_shown && break; sleep 0.1; done
    if pointer_shown; then
        run env -u DISPLAY "$helper" record --rect "$X,$Y,$W,$H" --duration 1 -o "$out/pointer.gif" > /dev/null \
            2> "$out/stderr" || fail "scale $scale, pointer: exit $?: $(cat "$out/stderr")"
        # The pointer's edges bring more colours than a first frame holds:
        # the frames after it send them exactly, so the last is compared.
        convert "$out/pointer.gif" -coalesce "$out/pointer-%d.png" 2>/dev/null || fail "scale $scale, pointer: no GIF"
        last=$(ls -v "$out"/pointer-*.png | tail -1)
        cp "$last" "$out/pointer0.png"
        off=$(near "$out/pointer0.png" "$out/grim-pointer.png")
        [ "$off" = 0 ] || fail "scale $scale, pointer: the frame is not grim's with the pointer ($off pixels off)"
        [ "$(near "$out/pointer0.png" "$out/before-pointer.png")" != 0 ] ||
            fail "scale $scale, pointer: the frame has no pointer"
    else
        fail "scale $scale: the pointer never showed: $(cat "$out/pointer.out")"
    fi
    kill "$pointer_pid" 2>/dev/null; wait "$pointer_pid" 2>/dev/null

    # A second output to the right, 640x480 pixels at the same scale, and an
    # area of 200x200 pixels across both outputs and below the second: each
    # output's part is grim's own, the part on no output white.
    run swaymsg create_output >/dev/null
    run swaymsg output HEADLESS-2 mode 640x480 position "$((1280 / scale))" 0 scale "$scale" bg '#8020a0' solid_color >/dev/null
    purple() {
        run grim -g "$((1300 / scale)),0 1x1" -t ppm - 2>/dev/null |
            convert ppm:- -format '%[hex:p{0,0}]' info: 2>/dev/null | grep -qi '^8020A0'
    }
    for _ in $(seq 100); do purple && break; sleep 0.1; done
    run grim -g "$((1180 / scale)),$((400 / scale)) $((100 / scale))x$((200 / scale))" "$out/grim-left.png"
    run grim -g "$((1280 / scale)),$((400 / scale)) $((100 / scale))x$((80 / scale))" "$out/grim-right.png"
    run env -u DISPLAY "$helper" capture --mode rect --rect "$((1180 / scale)),$((400 / scale)),$((200 / scale)),$((200 / scale))" \
        --format png -o "$out/two.png" 2> "$out/stderr" || fail "scale $scale, two outputs: exit $?: $(cat "$out/stderr")"
    [ "$(size "$out/two.png")" = 200x200 ] || fail "scale $scale, two outputs: size $(size "$out/two.png")"
    convert "$out/two.png" -crop 100x200+0+0 +repage "$out/two-left.png"
    convert "$out/two.png" -crop 100x80+100+0 +repage "$out/two-right.png"
    [ "$(differing "$out/two-left.png" "$out/grim-left.png")" = 0 ] || fail "scale $scale, two outputs: the first's part differs"
    [ "$(differing "$out/two-right.png" "$out/grim-right.png")" = 0 ] || fail "scale $scale, two outputs: the second's part differs"
    [ "$(convert "$out/two.png" -crop 100x120+100+80 +repage -format '%[fx:minima.r*minima.g*minima.b]' info:)" = 1 ] ||
        fail "scale $scale, two outputs: the part on no output is not white"
    bash "$session" stop "$s"
done
[ "$failures" = 0 ] && echo "PASS" || exit 1
