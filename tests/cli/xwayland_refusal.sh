#!/usr/bin/env bash
# xwayland_refusal.sh CAPTURE_HELPER SESSION_SCRIPT: on a Wayland desktop
# (headless sway) through its XWayland, `capture` and `record` save nothing,
# leave a file already there as it was, exit 1 and say it is a Wayland
# desktop: XWayland shows X11 programs a black screen, never the real one.
set -u
helper=$1; session=$2
work=$(mktemp -d)
chmod 755 "$work"
cleanup() { bash "$session" stop "$work/session"; rm -rf "$work"; }
trap cleanup EXIT
bash "$session" start "$work/session" || exit $?
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The session's user runs our copy of the helper and writes into a folder of its own.
mkdir -p "$work/bin" "$work/out"
cp "$helper" "$work/bin/"
chown -R "$(stat -c %U "$work/session/home"):" "$work/out"
# The X11 backend forced: on sway the session would pick the wlroots one.
run() { bash "$session" run "$work/session" env LV_DESKTOP_BACKEND=x11 "$work/bin/$(basename "$helper")" "$@"; }

echo "keep me" > "$work/out/taken.gif"
chmod 666 "$work/out/taken.gif"
for args in "capture --mode full --folder $work/out" "capture --mode full -o $work/out/full.png" \
    "capture --mode rect --rect 10,10,35,25 --format bmp --folder $work/out" \
    "record --mode full --duration 1 -o $work/out/taken.gif"; do
    # shellcheck disable=SC2086
    run $args > "$work/stdout" 2> "$work/stderr"
    status=$?
    [ "$status" = 1 ] || fail "$args: exit $status, expected 1"
    grep -q "Wayland desktop" "$work/stderr" || fail "$args: the reason is not given: $(cat "$work/stderr")"
    [ -s "$work/stdout" ] && fail "$args: printed a saved path: $(cat "$work/stdout")"
done
[ "$(ls "$work/out")" = taken.gif ] || fail "files were left behind: $(ls "$work/out")"
[ "$(cat "$work/out/taken.gif")" = "keep me" ] || fail "the recording wrote over the file that was there"
[ "$failures" = 0 ] && echo "PASS" || exit 1
