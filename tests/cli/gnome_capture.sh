#!/usr/bin/env bash
# gnome_capture.sh CAPTURE_HELPER PATTERN_WINDOW SESSION_SCRIPT: on a headless
# GNOME Shell, whose screen only its desktop portal reads, at scale 1 and at
# scale 2 with a logical layout, `capture` of the whole screen and of a
# rectangle equals the portal's own screenshot of the same moment pixel for
# pixel, in physical pixels; the portal's file is gone after each capture;
# a screenshot permission refused, or no portal at all, saves nothing and
# says why; a recording's frames, through the portal's screen cast once the
# user has chosen the monitor (remembered for the next one), are the
# screen's pixels, and one cancelled at the chooser saves nothing.
set -u
helper=$1; pattern_window=$2; session=$3
here=$(cd "$(dirname "$session")" && pwd)
command -v compare >/dev/null || { echo "ImageMagick missing" >&2; exit 77; }
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || { echo "python3-gi missing" >&2; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
s=
pattern_pid=
cleanup() {
    [ -n "$pattern_pid" ] && kill "$pattern_pid" 2>/dev/null
    [ -n "$s" ] && bash "$session" stop "$s"
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
# Mean absolute channel error between two pictures, in percent (whole number).
mean_error() { compare -metric MAE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/' | awk '{printf "%d", $1 * 100}'; }
size() { identify -format %wx%h "$1" 2>/dev/null; }

# The session's user runs our copies and writes into a folder of its own.
mkdir -p "$work/bin"
cp "$helper" "$pattern_window" "$work/bin/"
helper=$work/bin/$(basename "$helper"); pattern_window=$work/bin/$(basename "$pattern_window")
run() { bash "$session" run "$s" "$@"; }
# The portal's own picture of the screen, moved onto $1.
shot() { run /usr/bin/python3 "$here/portal-shot.py" "$1"; }
# Files the portal left in the home folder (it writes Screenshot*.png there
# or in the pictures folder).
leftovers() { find "$s/home" -maxdepth 2 -type f -name 'Screenshot*' | sed "s|^$s/home/||"; }
capture() { run "$helper" capture "$@"; }
# Ours between two of the portal's: equal to one of them (the clock in the
# top bar may turn over between them). Ours first: a BMP's fourth byte is no
# alpha, and ImageMagick reads it as such only from the first picture.
same_moment() { # REF_BEFORE OURS REF_AFTER
    [ "$(differing "$2" "$1")" = 0 ] || [ "$(differing "$2" "$3")" = 0 ]
}

# The desktop is 1280x800 logical pixels at both scales.
PX=101; PY=83; PW=333; PH=211         # the pattern window
RX=$((PX + PW - 150)); RY=$((PY + 40)); RW=251; RH=175 # across its edge, odd
for scale in 1 2; do
    s=$work/session$scale; out=$work/out$scale
    LV_GNOME_SIZE=$((1280 * scale))x$((800 * scale)) LV_GNOME_SCALE=$scale bash "$session" start "$s" || exit $?
    mkdir -p "$out"; chown "$(stat -c %U "$s/home"):" "$out"

    # An X11 window with an asymmetric pattern (red beside blue) at an odd
    # place and size. GNOME Shell starts in its overview: Escape leaves it (a
    # new window may bring it back, so it is pressed until the pattern
    # shows). At scale 1 the portal shows the pattern exactly where XWayland
    # put it; at scale 2 GNOME Shell scales the X11 window up, smoothing it.
    run env QT_QPA_PLATFORM=xcb "$pattern_window" $PX $PY $PW $PH "$out/pattern.png" > /dev/null 2>&1 &
    pattern_pid=$!
    shows_pattern() {
        run /usr/bin/python3 "$here/gnome-key.py" Escape > /dev/null 2>&1
        shot "$out/screen.png" 2> /dev/null && [ -f "$out/pattern.png" ] || return 1
        convert "$out/screen.png" -crop $((PW * scale))x$((PH * scale))+$((PX * scale))+$((PY * scale)) +repage \
            "$out/seen.png" || return 1
        if [ "$scale" = 1 ]; then
            [ "$(differing "$out/seen.png" "$out/pattern.png")" = 0 ]
        else
            convert "$out/pattern.png" -sample 200% "$out/pattern2.png" &&
                [ "$(mean_error "$out/seen.png" "$out/pattern2.png")" -lt 5 ]
        fi
    }
    shown=0
    for _ in $(seq 40); do shows_pattern && { shown=1; break; }; done
    [ "$shown" = 1 ] || { fail "scale $scale: the pattern never showed where it was put"; exit 1; }
    [ "$(size "$out/screen.png")" = "$((1280 * scale))x$((800 * scale))" ] ||
        fail "scale $scale: the portal's picture is $(size "$out/screen.png")"
    [ -z "$(leftovers)" ] || fail "scale $scale: the portal's own screenshots were left behind: $(leftovers)"

    for case in "rect png" "rect bmp" "full png"; do
        set -- $case; mode=$1; fmt=$2; file=$out/$mode.$fmt
        before=$out/$mode-$fmt-before.png; after=$out/$mode-$fmt-after.png
        args=(capture --mode "$mode" --format "$fmt" -o "$file")
        [ "$mode" = rect ] && args+=(--rect "$RX,$RY,$RW,$RH")
        shot "$before"
        run "$helper" "${args[@]}" 2> "$out/stderr" || fail "scale $scale, $case: exit $?: $(cat "$out/stderr")"
        shot "$after"
        [ -z "$(leftovers)" ] || fail "scale $scale, $case: the portal's file was left behind: $(leftovers)"
        if [ "$mode" = rect ]; then
            for f in "$before" "$after"; do
                convert "$f" -crop $((RW * scale))x$((RH * scale))+$((RX * scale))+$((RY * scale)) +repage "$f"
            done
        fi
        [ "$(size "$file")" = "$(size "$before")" ] || fail "scale $scale, $case: size $(size "$file"), not $(size "$before")"
        same_moment "$before" "$file" "$after" || fail "scale $scale, $case: not the portal's pixels"
    done
    # The failures, at one scale: nothing saved, the reason given.
    if [ "$scale" = 1 ]; then
        # Screenshots not allowed (as a user who answered "Deny"): nothing saved,
        # the reason given, and the permission back afterwards.
        permission() {
            run gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
                --object-path /org/freedesktop/impl/portal/PermissionStore \
                --method org.freedesktop.impl.portal.PermissionStore.SetPermission screenshot true screenshot '' "['$1']" > /dev/null
        }
        permission no
        capture --mode rect --rect "$RX,$RY,$RW,$RH" --format png -o "$out/denied.png" > "$out/stdout" 2> "$out/stderr"
        status=$?
        [ "$status" = 1 ] || fail "denied: exit $status, expected 1"
        grep -q "refused the screenshot" "$out/stderr" || fail "denied: the reason is not given: $(cat "$out/stderr")"
        [ -e "$out/denied.png" ] && fail "denied: a file was saved"
        [ -s "$out/stdout" ] && fail "denied: printed $(cat "$out/stdout")"
        permission yes

        # No portal on the bus (a session bus without one): not offered, nothing saved.
        run env LV_DESKTOP_BACKEND=portal DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$helper" capture --mode rect \
            --rect "$RX,$RY,$RW,$RH" --format png -o "$out/nobus.png" > /dev/null 2> "$out/stderr"
        status=$?
        [ "$status" = 1 ] || fail "no bus: exit $status, expected 1"
        grep -qi "portal" "$out/stderr" || fail "no bus: the reason is not given: $(cat "$out/stderr")"
        [ -e "$out/nobus.png" ] && fail "no bus: a file was saved"

        # A recording, through the portal's screen cast: the first time GNOME
        # asks which monitor to share (answered here as a user would), then
        # the frames are the screen's pixels, as a still capture has them.
        # The area (the pattern's corner, its shadow and the desktop) has
        # fewer than 256 colours, which a GIF keeps exactly.
        CX=$((PX + PW - 14)); CY=$((PY + PH - 24)); CW=61; CH=45
        capture --mode rect --rect "$CX,$CY,$CW,$CH" --format png -o "$out/corner.png" 2> "$out/stderr" ||
            fail "corner: exit $?: $(cat "$out/stderr")"
        run "$helper" record --rect "$CX,$CY,$CW,$CH" --duration 2 --no-pointer -o "$out/rec.gif" \
            > /dev/null 2> "$out/stderr" &
        recording=$!
        run /usr/bin/python3 "$here/portal-share.py" "$out/shared" > /dev/null 2>&1 &
        chooser=$!
        wait "$recording"; status=$?
        touch "$out/shared"; wait "$chooser"
        # The chooser may cover part of the area while it goes: the last frame counts.
        last_frame() { convert "$1" -coalesce "$out/frames-%03d.png" && ls "$out"/frames-*.png | tail -n 1; }
        if [ "$status" = 0 ]; then
            frame=$(last_frame "$out/rec.gif") || fail "record: no GIF"
            [ "$(size "$frame")" = "${CW}x${CH}" ] || fail "record: frames of $(size "$frame")"
            [ "$(differing "$frame" "$out/corner.png")" = 0 ] || fail "record: the last frame is not the screen's pixels"
            rm -f "$out"/frames-*.png
        else
            fail "record: exit $status: $(cat "$out/stderr")"
        fi
        # The choice is remembered (for this user only): the next recording
        # starts without a question.
        token=$s/home/.local/state/lentevisor/screencast-token
        [ "$(stat -c %a "$token" 2>/dev/null)" = 600 ] || fail "record: the remembered choice is $(stat -c %a "$token" 2>&1)"
        timeout 60 bash "$session" run "$s" "$helper" record --rect "$CX,$CY,$CW,$CH" --duration 1 --no-pointer \
            -o "$out/again.gif" > /dev/null 2> "$out/stderr" || fail "record again: exit $?: $(cat "$out/stderr")"
        frame=$(last_frame "$out/again.gif") && [ "$(differing "$frame" "$out/corner.png")" = 0 ] ||
            fail "record again: not the screen's pixels"
        rm -f "$out"/frames-*.png

        # Cancelled at the chooser: nothing saved, the reason given.
        rm -f "$token"
        rm -f "$out/shared"
        run "$helper" record --rect "$CX,$CY,$CW,$CH" --duration 1 -o "$out/cancelled.gif" > /dev/null 2> "$out/stderr" &
        recording=$!
        run /usr/bin/python3 "$here/portal-share.py" "$out/shared" cancel > /dev/null 2>&1 &
        chooser=$!
        wait "$recording"; status=$?
        touch "$out/shared"; wait "$chooser"
        [ "$status" = 1 ] || fail "cancelled: exit $status, expected 1"
        grep -q "cancelled" "$out/stderr" || fail "cancelled: the reason is not given: $(cat "$out/stderr")"
        [ -e "$out/cancelled.gif" ] && fail "cancelled: a file was saved"
    fi
    [ -z "$(leftovers)" ] || fail "scale $scale: the portal's files were left behind: $(leftovers)"
    kill "$pattern_pid" 2>/dev/null; pattern_pid=
    bash "$session" stop "$s"; s=
done
[ "$failures" = 0 ] && echo "PASS" || exit 1
