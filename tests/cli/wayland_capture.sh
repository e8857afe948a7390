#!/usr/bin/env bash
# wayland_capture.sh CAPTURE_HELPER SESSION_SCRIPT: on a headless sway (a
# wlroots compositor) at output scale 1 and 2, `capture` and `record` read
# the screen through grim with no X display: their pictures equal grim's own
# grab of the same area pixel for pixel, in physical pixels; without grim
# they save nothing and say why.
set -u
helper=$1; session=$2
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
size() { identify -format %wx%h "$1" 2>/dev/null; }

# The session's user runs our copy of the helper and writes into a folder of
# its own; an empty folder as PATH stands for a desktop without grim.
mkdir -p "$work/bin" "$work/nogrim"
cp "$helper" "$work/bin/"
helper=$work/bin/$(basename "$helper")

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

    # A recording keeps the area's size: its first frame is grim's grab at one pixel per unit.
    run grim -s 1 -g "$X,$Y ${W}x$H" "$out/grim-frame.png"
    run env -u DISPLAY "$helper" record --rect "$X,$Y,$W,$H" --duration 1 --no-pointer \
        -o "$out/rec.gif" > /dev/null 2> "$out/stderr" || fail "scale $scale, record: exit $?: $(cat "$out/stderr")"
    convert "$out/rec.gif[0]" "$out/frame0.png" 2>/dev/null || fail "scale $scale, record: no GIF"
    [ "$(size "$out/frame0.png")" = "${W}x$H" ] || fail "scale $scale, record: frame of $(size "$out/frame0.png")"
    [ "$(differing "$out/frame0.png" "$out/grim-frame.png")" = 0 ] || fail "scale $scale, record: first frame differs"

    # Without sway's IPC the picture's own size tells the scale: a rectangle is
    # still grim's; the whole screen, whose place is unknown, is refused.
    run env -u SWAYSOCK "$helper" capture --mode rect --rect "$X,$Y,$W,$H" --format png -o "$out/noipc.png" \
        2> "$out/stderr" || fail "scale $scale, no IPC: exit $?: $(cat "$out/stderr")"
    [ "$(differing "$out/noipc.png" "$out/grim-rect.png")" = 0 ] || fail "scale $scale, no IPC: not grim's pixels"
    run env -u SWAYSOCK "$helper" capture --mode full --format png -o "$out/noipc-full.png" 2> "$out/stderr"
    status=$?
    [ "$status" = 1 ] || fail "scale $scale, no IPC, full: exit $status, expected 1"
    grep -q "does not tell where its screen is" "$out/stderr" || fail "scale $scale, no IPC, full: $(cat "$out/stderr")"
    [ -e "$out/noipc-full.png" ] && fail "scale $scale, no IPC, full: a file was saved"

    # Without grim: exit 1, the reason, no file.
    for args in "capture --mode rect --rect $X,$Y,$W,$H --format png -o $out/none.png" \
        "record --rect $X,$Y,$W,$H --duration 1 -o $out/none.gif"; do
        # shellcheck disable=SC2086
        run env PATH="$work/nogrim" LV_DESKTOP_BACKEND=wlroots "$helper" $args > "$out/stdout" 2> "$out/stderr"
        status=$?
        [ "$status" = 1 ] || fail "no grim, $args: exit $status, expected 1"
        grep -q "grim is not installed" "$out/stderr" || fail "no grim, $args: the reason is not given: $(cat "$out/stderr")"
        [ -s "$out/stdout" ] && fail "no grim, $args: printed $(cat "$out/stdout")"
    done
    ls "$out"/none.* >/dev/null 2>&1 && fail "no grim: a file was left behind"
    bash "$session" stop "$s"
done
[ "$failures" = 0 ] && echo "PASS" || exit 1
