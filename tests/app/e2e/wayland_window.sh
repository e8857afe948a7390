#!/usr/bin/env bash
# wayland_window.sh LENTEVISOR SESSION_SCRIPT BACKGROUND_SCRIPT: the window on
# a headless sway (a wlroots compositor) at output scale 1 and 2. It runs as an
# X11 client through XWayland whatever Qt plugins are installed; the screen
# shows through its hole (sway ignores X shapes: the hole is transparent); its
# caption gives the capture's size in physical pixels; "Capturar!" saves,
# pixel for pixel, what grim reads of the hole's area (and of the whole screen
# in full-screen mode); and a recording holds the screen beneath the hole.
set -u
exe=$1; session=$2; background=$3
command -v grim >/dev/null && command -v compare >/dev/null && command -v xdotool >/dev/null ||
    { echo "grim, ImageMagick or xdotool missing" >&2; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
sessions=() pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for s in "${sessions[@]}"; do bash "$session" stop "$s"; done
    rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../../support/script-helpers.sh
. "$(dirname "$0")/../../support/script-helpers.sh"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
size() { identify -format %wx%h "$1" 2>/dev/null; }

# The file appears before its last byte is written: complete once its size
# holds still for 0.3 s.
settled() {
    local before; before=$(stat -c %s "$1"); sleep 0.3
    [ "$before" -gt 0 ] && [ "$before" = "$(stat -c %s "$1")" ]
}

bash "$background" "$work/background.png"

for scale in 1 2; do
    s=$work/session$scale; app=$work/app$scale; caps=$work/caps$scale
    LV_WAYLAND_SCALE=$scale bash "$session" start "$s" || exit $?
    sessions+=("$s")
    run() { bash "$session" run "$s" "$@"; }
    run swaymsg output HEADLESS-1 bg "$work/background.png" stretch >/dev/null
    shown() {
        run grim -g "$((300 / scale)),$((500 / scale)) 1x1" -t ppm - 2>/dev/null |
            convert ppm:- -format '%[hex:p{0,0}]' info: 2>/dev/null | grep -qi '^F0E020'
    }
    if ! wait_for 10 shown; then
        grep -q "Failed to allocate buffer" "$s/sway.log" && { echo "sway cannot allocate its buffers here: skipped" >&2; exit 77; }
        fail "scale $scale: the background never showed"; continue
    fi

    # A copy with a settings file of its own: PNG files into a folder of the
    # test, no message after each capture.
    mkdir -p "$app" "$caps"
    cp "$exe" "$app/lentevisor"
    printf '[General]\nFirstRun=0\nleft=61\ntop=37\nwidth=357\nheight=313\nUltimoFormato=PNG\nCheckNoMostrarMsgGuardada=1\nHotKeyEnEscritorio=0\ncarpetaCapturas=%s/\n' \
        "$caps" > "$app/Lentevisor.ini"
    chown -R "$(stat -c %U "$s/home"):" "$app" "$caps"
    # QT_QPA_PLATFORM unset: the program chooses its platform itself.
    run env -u QT_QPA_PLATFORM "$app/lentevisor" > "$work/app$scale.log" 2>&1 &
    pids+=($!)
    # The desktop has no global keys, and the keys are not to be bound in
    # sway: each box that says so at start is answered (the key let go
    # again: XWayland would repeat it).
    main_window() { run xdotool search --all --onlyvisible --name '^Lentevisor - por Quirovan' 2>/dev/null | head -1; }
    box() { run xdotool search --all --onlyvisible --name '^Hot-key' 2>/dev/null | head -1; }
    ready=
    for _ in $(seq 300); do
        b=$(box)
        if [ -n "$b" ]; then
            run xdotool windowactivate --sync "$b" key Return keyup Return 2>/dev/null
        elif [ -n "$(main_window)" ]; then
            ready=1; break
        fi
        sleep 0.1
    done
    [ -n "$ready" ] || { fail "scale $scale: no main window: $(cat "$work/app$scale.log")"; continue; }
    win=$(main_window)
    run xprop -id "$win" _NET_WM_PID >/dev/null || fail "scale $scale: the window is not an X11 client"
    # sway centres a floating X11 window on each move or resize it asks for:
    # the window still comes back where the settings file has it, and the
    # keys move (Ctrl+arrow) and size (arrow) it by one pixel.
    placed_at() { [ "$(run xwininfo -id "$win" | sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*\(Width\|Height\): *//p' | paste -sd,)" = "$1" ]; }
    wait_for 10 placed_at 61,37,357,313 || fail "scale $scale: not where the settings file puts it: $(run xwininfo -id "$win" | grep -E 'Absolute|Width|Height')"
    run xdotool windowactivate --sync "$win" key ctrl+Right keyup ctrl+Right 2>/dev/null
    wait_for 10 placed_at 62,37,357,313 || fail "scale $scale: Ctrl+Right did not move it one pixel: $(run xwininfo -id "$win" | grep -E 'Absolute|Width|Height')"
    run xdotool windowactivate --sync "$win" key Down keyup Down 2>/dev/null
    wait_for 10 placed_at 62,37,357,314 || fail "scale $scale: Down did not make it one pixel taller: $(run xwininfo -id "$win" | grep -E 'Absolute|Width|Height')"
    geometry=$(run xwininfo -id "$win")
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry"); Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
    W=$(sed -n 's/.*Width: *//p' <<<"$geometry"); H=$(sed -n 's/.*Height: *//p' <<<"$geometry")
    # The hole: 4 pixels in from the sides and the bottom, below the toolbar.
    hx=$((X + 4)); hy=$((Y + 59)); hw=$((W - 8)); hh=$((H - 63))
    title=$(run xdotool getwindowname "$win")
    [[ "$title" == *"($((hw * scale))px por $((hh * scale))px)" ]] || fail "scale $scale: caption \"$title\" for a ${hw}x$hh hole"

    # The hole shows the screen: the compositor's own picture of the window
    # holds the background there.
    run grim -g "$hx,$hy ${hw}x$hh" - > "$work/seen$scale.png"
    convert "$work/background.png" -crop "$((hw * scale))x$((hh * scale))+$((hx * scale))+$((hy * scale))" +repage \
        "$work/under$scale.png"
    [ "$(differing "$work/seen$scale.png" "$work/under$scale.png")" = 0 ] || fail "scale $scale: the hole does not show the screen"

    # click X Y: a left click at window coordinates, the window active first.
    click() { run xdotool windowactivate --sync "$win" mousemove --window "$win" "$1" "$2" click 1; }
    more_files() { [ "$(ls "$caps" | wc -l)" -gt "$before" ]; }
    # capture NAME: "Capturar!", then the file it wrote.
    capture() {
        before=$(ls "$caps" | wc -l)
        click 44 40
        wait_for 20 more_files || { fail "scale $scale, $1: no file"; return 1; }
        file=$caps/$(ls -t "$caps" | head -1)
        wait_for 10 settled "$file" || { fail "scale $scale, $1: $file still growing"; return 1; }
        cp "$file" "$work/$1$scale.png"
    }
    if capture hole; then
        [ "$(size "$work/hole$scale.png")" = "$((hw * scale))x$((hh * scale))" ] ||
            fail "scale $scale, hole: $(size "$work/hole$scale.png") pixels"
        [ "$(differing "$work/hole$scale.png" "$work/seen$scale.png")" = 0 ] || fail "scale $scale, hole: not grim's pixels"
    fi

    # Full-screen mode: the toolbar's screen button, then "Capturar!".
    click 150 38
    caption_is() { [ "$(run xdotool getwindowname "$win")" = "$1" ]; }
    wait_for 10 caption_is "Lentevisor - por Quirovan" || fail "scale $scale: full-screen mode not taken"
    if capture full; then
        [ "$(size "$work/full$scale.png")" = "1280x800" ] || fail "scale $scale, full: $(size "$work/full$scale.png") pixels"
        # Our window is not in it (it steps aside for the grab): the screen
        # without it equals the background.
        [ "$(differing "$work/full$scale.png" "$work/background.png")" = 0 ] || fail "scale $scale, full: not the screen"
    fi
    # A recording, asked of the running program as a key bound in the
    # desktop asks it (lentevisor --record), back in frame mode by itself:
    # frames in physical pixels, as the hole's capture.
    recorded_frames() { run xdotool getwindowname "$win" | grep -Eq '^Grabando 00:[0-9]{2} \(([2-9]|[0-9]{2,}) cuadros(, [0-9]+ omitidos)?\)$'; }
    before=$(ls "$caps" | wc -l)
    run "$app/lentevisor" --record || fail "scale $scale: --record not taken"
    wait_for 20 recorded_frames || fail "scale $scale: no recording: \"$(run xdotool getwindowname "$win")\""
    run "$app/lentevisor" --record || fail "scale $scale: the second --record not taken"
    if wait_for 20 more_files; then
        file=$caps/$(ls -t "$caps" | head -1)
        wait_for 10 settled "$file" && wait_for 10 caption_is "Lentevisor - por Quirovan ($((hw * scale))px por $((hh * scale))px)" ||
            fail "scale $scale, recording: not finished"
        case "$file" in *.gif) ;; *) fail "scale $scale, recording: not a GIF: $file" ;; esac
        convert "$file[0]" "$work/frame$scale.png" 2>/dev/null || fail "scale $scale, recording: no frame"
        [ "$(size "$work/frame$scale.png")" = "$((hw * scale))x$((hh * scale))" ] ||
            fail "scale $scale, recording: frames of $(size "$work/frame$scale.png") pixels"
        [ "$(differing "$work/frame$scale.png" "$work/under$scale.png")" = 0 ] ||
            fail "scale $scale, recording: the first frame is not the screen beneath the hole"
    else
        fail "scale $scale, recording: no file"
    fi
    [ -n "${LV_KEEP_SESSION:-}" ] && { echo "kept: $s"; trap - EXIT; exit; }
    bash "$session" stop "$s"
done
[ "$failures" = 0 ] && echo "PASS" || exit 1
