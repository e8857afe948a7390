#!/usr/bin/env bash
# capture_e2e.sh CLI PATTERN_WINDOW: drives `lentevisor-cli capture` on a live
# X display with a window manager (run it under scripts/with-x.sh --wm) and
# checks its files against the screen with ImageMagick and xwininfo.
set -u
cli=$1; pattern_window=$2
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"

# Waits up to 10 s for a command to succeed.
wait_for() { for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; return 1; }
# Number of pixels that differ between two pictures.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }
# Mean absolute channel error between two pictures, in percent (whole number).
mean_error() { compare -metric MAE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/' | awk '{printf "%d", $1 * 100}'; }
capture() { "$cli" capture --folder "$work/out" "$@"; }

# The pattern at an odd place and size, red beside blue.
PX=101; PY=83; PW=333; PH=211
"$pattern_window" $PX $PY $PW $PH "$work/pattern.png" & pids+=($!)
screen_shows_pattern() {
    import -window root -crop ${PW}x${PH}+${PX}+${PY} +repage "$work/screen.png" &&
        [ "$(differing "$work/screen.png" "$work/pattern.png")" = 0 ]
}
wait_for screen_shows_pattern || { fail "the pattern window never showed"; exit 1; }

# A rectangle inside the pattern, odd in both directions.
RX=$((PX + 7)); RY=$((PY + 5)); RW=149; RH=61
convert "$work/pattern.png" -crop ${RW}x${RH}+7+5 +repage "$work/expected.png"

# --- every format of a rectangle: BMP and PNG exact, JPG and GIF close to the pattern ---
# (a flip or swapped channels puts the mean error near 25%, far above these)
for case in "bmp 0" "png 0" "jpg 8" "gif 8" "gif-gray 30"; do
    set -- $case; fmt=${1%-*}; max_error=$2; extra=()
    [ "$1" = gif-gray ] && extra=(--palette 2)
    out=$(capture --mode rect --rect $RX,$RY,$RW,$RH --format $fmt "${extra[@]}" --pattern "rect-$1") || fail "$1: exit $?"
    [ "$out" = "$work/out/rect-$1.$fmt" ] || fail "$1: printed \"$out\""
    [ "$(identify -format %wx%h "$out" 2>/dev/null)" = ${RW}x${RH} ] || fail "$1: size $(identify -format %wx%h "$out")"
    err=$(mean_error "$out" "$work/expected.png")
    [ -n "$err" ] && [ "$err" -le $max_error ] || fail "$1: mean error $err% above $max_error%"
done
for exact in bmp png; do
    [ "$(differing "$work/out/rect-$exact.$exact" "$work/expected.png")" = 0 ] || fail "$exact: not the screen's pixels"
done
# "4 grises" really is grey.
[ "$(identify -format %[colorspace] "$work/out/rect-gif-gray.gif")" = Gray ] ||
    [ "$(convert "$work/out/rect-gif-gray.gif" -unique-colors -format %w info:)" -le 4 ] || fail "gif-gray: more than 4 colours"

# --- the whole screen, exactly what the server shows ---
out=$(capture --format bmp --pattern full) || fail "full: exit $?"
import -window root "$work/root.png"
[ "$(identify -format %wx%h "$out")" = "$(identify -format %wx%h "$work/root.png")" ] || fail "full: size $(identify -format %wx%h "$out")"
[ "$(differing "$out" "$work/root.png")" = 0 ] || fail "full: differs from the screen"
# A file capture starts no GUI application: Qt, asked to tell, loads no
# platform plugin (a GUI application loads the xcb one).
out=$(QT_DEBUG_PLUGINS=1 capture --format bmp --pattern nogui 2>"$work/plugins") || fail "no GUI: exit $?"
[ "$(differing "$out" "$work/root.png")" = 0 ] || fail "no GUI: differs from the screen"
! grep -qi xcb "$work/plugins" || fail "no GUI: a platform plugin was loaded"
# The fallback without shared memory takes the same pixels.
out=$(LV_GRAB_WITHOUT_SHM=1 capture --format bmp --pattern noshm) || fail "no shm: exit $?"
[ "$(differing "$out" "$work/root.png")" = 0 ] || fail "no shm: differs from the screen"

# --- unique names as the window makes them: X, X [2], X [2] [3] ---
for expected in "same.jpg" "same [2].jpg" "same [2] [3].jpg"; do
    out=$(capture --mode rect --rect $RX,$RY,$RW,$RH --pattern same) || fail "unique: exit $?"
    [ "$out" = "$work/out/$expected" ] && [ -f "$out" ] || fail "unique: got \"$out\", wanted \"$expected\""
done
# An unchanged default pattern gives number 1 and a date of today.
out=$(capture --mode rect --rect $RX,$RY,$RW,$RH) || fail "default pattern: exit $?"
case "$(basename "$out")" in
    "$(date +%-d-%-m-%Y) "*" 1.jpg") ;;
    *) fail "default pattern: \"$out\"" ;;
esac

# --- -o FILE: exactly that file, its format from the extension unless --format says otherwise ---
mkdir "$work/named"
rect=(--mode rect --rect $RX,$RY,$RW,$RH)
for case in "shot.bmp BMP" "shot.GIF GIF" "shot.jpeg JPEG" "fmt.gif:bmp BMP" "noext:bmp BMP" "fmt.bmp:jpg JPEG" "shot.png PNG"; do
    set -- $case; file=${1%%:*}; magick=$2; extra=()
    [ "$file" != "$1" ] && extra=(--format "${1#*:}")
    out=$("$cli" capture "${rect[@]}" -o "$work/named/$file" "${extra[@]}" 2>"$work/err") || fail "-o $1: exit $?: $(cat "$work/err")"
    [ -z "$out" ] || fail "-o $1: printed \"$out\""
    case "$(identify -format %m "$work/named/$file" 2>/dev/null)" in
        "$magick"*) ;; # ImageMagick may say BMP3
        *) fail "-o $1: not $magick" ;;
    esac
done
for f in shot.bmp shot.png; do
    [ "$(differing "$work/named/$f" "$work/expected.png")" = 0 ] || fail "-o $f: not the screen's pixels"
done
# -oFILE and --output=FILE; an existing file is replaced, as maim, convert and a shell's > do.
printf 'old' >"$work/named/shot.bmp"
"$cli" capture "${rect[@]}" "-o$work/named/shot.bmp" || fail "-oFILE: exit $?"
"$cli" capture "${rect[@]}" --output="$work/named/eq.bmp" || fail "--output=FILE: exit $?"
for f in shot.bmp eq.bmp; do
    [ "$(differing "$work/named/$f" "$work/expected.png")" = 0 ] || fail "-o $f: not the screen's pixels"
done
# Relative to the current folder; nothing but the named files is left behind.
(cd "$work/named" && "$cli" capture "${rect[@]}" -o rel.bmp) || fail "-o relative: exit $?"
[ -f "$work/named/rel.bmp" ] || fail "-o relative: no rel.bmp"
left=$(ls -A "$work/named" | sort | tr '\n' ' ')
[ "$left" = "eq.bmp fmt.bmp fmt.gif noext rel.bmp shot.GIF shot.bmp shot.jpeg shot.png " ] || fail "-o: folder holds $left"
# Failures: exit 1 (2 for a usage error, then the help hint), one line saying why, the old file untouched.
printf 'old' >"$work/named/keep.jpg"
mkdir -p "$work/dir.bmp/sub"
for case in "$work/no/such/x.jpg|1|cannot write \"$work/no/such/x.jpg\": No such file or directory" \
            "$work/named|2|cannot tell the format of \"$work/named\" from its extension: name a .jpg, .jpeg, .gif, .bmp or .png file, or give --format" \
            "$work/dir.bmp|1|cannot write \"$work/dir.bmp\": Is a directory"; do
    IFS='|' read -r file want message <<<"$case"
    "$cli" capture "${rect[@]}" -o "$file" >"$work/stdout" 2>"$work/err"; rc=$?
    lines=1; [ "$want" = 2 ] && lines=2
    [ "$rc" = "$want" ] && [ "$(wc -l <"$work/err")" = $lines ] && [ "$(head -n1 "$work/err")" = "lentevisor-cli: $message" ] \
        && [ ! -s "$work/stdout" ] || fail "-o $file: exit $rc, $(cat "$work/err")"
done
# A full disk: the old file stays whole and nothing else is left (needs the right to mount).
mkdir "$work/small"
if mount -t tmpfs -o size=16k tmpfs "$work/small" 2>/dev/null; then
    printf 'old' >"$work/small/full.bmp"
    "$cli" capture --mode full -o "$work/small/full.bmp" >/dev/null 2>"$work/err"; rc=$?
    [ $rc = 1 ] && [ "$(cat "$work/err")" = "lentevisor-cli: cannot save the capture as \"$work/small/full.bmp\"" ] \
        || fail "-o on a full disk: exit $rc, $(cat "$work/err")"
    [ "$(cat "$work/small/full.bmp")" = old ] || fail "-o on a full disk: the old file was touched"
    [ "$(ls -A "$work/small")" = full.bmp ] || fail "-o on a full disk: left $(ls -A "$work/small")"
    umount "$work/small"
else
    echo "note: cannot mount a small tmpfs here; the full-disk case of -o was not run" >&2
fi
[ -z "$(ls -A "$work" | grep '^\.lentevisor')" ] || fail "-o: a private folder was left behind"
[ "$(cat "$work/named/keep.jpg")" = old ] || fail "-o: a failure touched another file"

# --- -o -: the file's bytes on standard output and nothing else, for xclip and friends ---
"$cli" capture "${rect[@]}" -o - 2>"$work/err" | djpeg -pnm >"$work/stdout.ppm" \
    && [ "$(identify -format %wx%h "$work/stdout.ppm")" = ${RW}x${RH} ] || fail "-o -: djpeg reads no ${RW}x${RH} JPEG: $(cat "$work/err")"
[ "$(mean_error "$work/stdout.ppm" "$work/expected.png")" -le 8 ] || fail "-o -: JPEG far from the screen"
for fmt in bmp png; do
    "$cli" capture "${rect[@]}" -o - --format $fmt >"$work/stdout.$fmt" 2>"$work/err" || fail "-o - $fmt: exit $?"
    [ "$(differing "$work/stdout.$fmt" "$work/expected.png")" = 0 ] || fail "-o - $fmt: not the screen's pixels"
done
[ ! -s "$work/err" ] || fail "-o -: said something: $(cat "$work/err")"
# A reader that leaves early is a failure reported on stderr, not a silent death.
TMPDIR=$work/tmp; mkdir "$TMPDIR"; export TMPDIR
"$cli" capture --format bmp -o - 2>"$work/err" | head -c 10 >/dev/null
rc=${PIPESTATUS[0]}
[ $rc = 1 ] && grep -qx "lentevisor-cli: cannot write to standard output: Broken pipe" "$work/err" \
    || fail "-o - into a closed pipe: exit $rc, $(cat "$work/err")"
[ -z "$(ls -A "$TMPDIR")" ] || fail "-o -: left $(ls -A "$TMPDIR") in TMPDIR"
unset TMPDIR

# --- the foreground window with its frame, and its title in the name ---
xlogo -geometry 123x77+400+300 & pids+=($!)
logo_active() {
    local id; id=$(xwininfo -name xlogo 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$id" ] && [ $((id)) = $(($(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'))) ]
}
wait_for logo_active || fail "xlogo never became the active window"
# The outer size: the client, its border and the window manager's frame.
read -r cw ch bw < <(xwininfo -name xlogo | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} /Border width:/{b=$3} END{print w, h, b}')
IFS=', ' read -r fl fr ft fb < <(xprop -name xlogo _NET_FRAME_EXTENTS | sed 's/.*= //')
frame=$((cw + 2 * bw + fl + fr))x$((ch + 2 * bw + ft + fb))
out=$(capture --mode window --format bmp --pattern "%titulo %n") || fail "window: exit $?"
[ "$out" = "$work/out/xlogo 1.bmp" ] || fail "window: printed \"$out\""
size=$(identify -format %wx%h "$out" 2>/dev/null)
[ "$size" = "$frame" ] || fail "window: size $size, frame $frame"
[ "$frame" != 123x77 ] || fail "window: openbox gave xlogo no frame"

# --- a hostile title: _NET_WM_NAME typed STRING, with ESC and a newline in it ---
logo_id=$(xwininfo -name xlogo | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
xprop -id "$logo_id" -f _NET_WM_NAME 8s -set _NET_WM_NAME "$(printf 'ab\033[31mc\nd')"
out=$(capture --mode window --format bmp --pattern "%titulo") || fail "hostile title: exit $?"
[ "$out" = "$work/out/ab [31mc d.bmp" ] && [ -f "$out" ] ||
    fail "hostile title: printed $(printf %s "$out" | od -An -c | tr -s ' ')"
# A folder's control characters are not the terminal's business either.
esc_folder="$work/out$(printf '\033')[31m"
out=$("$cli" capture --folder "$esc_folder" --mode rect --rect $RX,$RY,$RW,$RH --pattern esc) || fail "esc folder: exit $?"
[ "$out" = "$work/out?[31m/esc.jpg" ] && [ -f "$esc_folder/esc.jpg" ] ||
    fail "esc folder: printed $(printf %s "$out" | od -An -c | tr -s ' ')"

# --- the clipboard: readable while the command waits, ends when taken over ---
capture --mode rect --rect $RX,$RY,$RW,$RH --format clipboard 2>"$work/clip.err" >"$work/clip.out" &
clip_pid=$!; pids+=($clip_pid)
wait_for sh -c "xclip -selection clipboard -t image/png -o > '$work/clip.png'" || fail "clipboard: nothing to read"
[ "$(differing "$work/clip.png" "$work/expected.png")" = 0 ] || fail "clipboard: picture differs"
kill -0 $clip_pid 2>/dev/null || fail "clipboard: the command did not wait"
grep -qx "lentevisor-cli: the picture was copied to the clipboard; it stays there until another program takes the clipboard over." \
  "$work/clip.err" || fail "clipboard: no word on stderr: $(cat "$work/clip.err")"
echo taken | xclip -selection clipboard -i -quiet & pids+=($!)
wait_for sh -c "! kill -0 $clip_pid" || fail "clipboard: the command kept running after the takeover"
wait $clip_pid; rc=$?
[ $rc = 0 ] || fail "clipboard: exit $rc"
[ ! -s "$work/clip.out" ] || fail "clipboard: printed a path"

# --- --delay: a fraction of a second is waited (only a lower bound: the machine may be slow) ---
for case in "0.6 600" "0 0"; do
    set -- $case
    start=$(date +%s%N)
    "$cli" capture "${rect[@]}" --delay $1 -o "$work/delay.bmp" || fail "--delay $1: exit $?"
    waited=$((($(date +%s%N) - start) / 1000000))
    [ $waited -ge $2 ] || fail "--delay $1: done after $waited ms"
done
# The wait comes before the screen is read: a window that shows up meanwhile
# is in the picture. (Checked only when it showed well before the wait ended:
# a slow machine proves nothing either way.)
start=$(date +%s%N)
"$cli" capture --mode rect --rect 600,500,64,48 --format bmp --delay 4 -o "$work/late.bmp" & delayed=$!
"$pattern_window" 600 500 64 48 "$work/late.png" & late_pid=$!; pids+=($late_pid)
late_shows() {
    import -window root -crop 64x48+600+500 +repage "$work/late-screen.png" &&
        [ "$(differing "$work/late-screen.png" "$work/late.png")" = 0 ]
}
wait_for late_shows || fail "the second pattern window never showed"
shown_after=$((($(date +%s%N) - start) / 1000000))
wait $delayed || fail "--delay 4: exit $?"
if [ $shown_after -lt 3000 ]; then
    [ "$(differing "$work/late.bmp" "$work/late.png")" = 0 ] || fail "--delay: the screen was read before the wait ended"
else
    echo "note: the window took $shown_after ms to show; the order of wait and capture was not checked" >&2
fi
kill $late_pid; wait $late_pid 2>/dev/null
# A wait cut short leaves nothing behind. (SIGTERM: a shell script's
# background jobs ignore the SIGINT of Ctrl+C.)
mkdir "$work/interrupted"
"$cli" capture --delay 5 -o "$work/interrupted/x.bmp" & waiting=$!
sleep 1; kill -TERM $waiting; wait $waiting
[ -z "$(ls -A "$work/interrupted")" ] || fail "an interrupted --delay left $(ls -A "$work/interrupted")"

# --- exit statuses ---
touch "$work/plainfile"
capture --folder "$work/plainfile/sub" --pattern nope >/dev/null 2>"$work/err"; rc=$?
[ $rc = 1 ] && [ "$(wc -l <"$work/err")" = 1 ] \
  && grep -qxF "lentevisor-cli: cannot save the capture into the captures folder \"$work/plainfile/sub/\": check that the folder exists and can be written to" "$work/err" \
  || fail "unwritable folder: exit $rc, $(cat "$work/err")"
long=$(printf 'n%.0s' $(seq 300))
capture --pattern "$long" >/dev/null 2>"$work/err"; rc=$?
[ $rc = 1 ] && grep -qx "lentevisor-cli: cannot save the capture: the file name would be too long; shorten the name pattern (--pattern)" "$work/err" \
  || fail "name too long: exit $rc, $(cat "$work/err")"
"$cli" capture --mode rect >/dev/null 2>"$work/err"; rc=$?
[ $rc = 2 ] && [ "$(wc -l <"$work/err")" = 2 ] && grep -q "^lentevisor-cli: --mode rect needs" "$work/err" \
  && grep -qx "Try 'lentevisor-cli --help' for more information." "$work/err" \
  || fail "bad arguments: exit $rc, $(cat "$work/err")"
env -u DISPLAY "$cli" capture --folder "$work/out" >/dev/null 2>"$work/err"; rc=$?
[ $rc = 1 ] && grep -q "no X display" "$work/err" || fail "no DISPLAY: exit $rc"
DISPLAY=:999 "$cli" capture --folder "$work/out" >/dev/null 2>"$work/err"; rc=$?
[ $rc = 1 ] && grep -q "no X display" "$work/err" || fail "unreachable display: exit $rc"
# convert still works with no display at all.
env -u DISPLAY "$cli" convert "$work/expected.png" "$work/conv.bmp" || fail "convert without a display"

[ $failures = 0 ] && echo "capture e2e: all passed"
exit $((failures > 0))
