#!/usr/bin/env bash
# output_targets.sh CLI: what `convert`, `capture -o` and `record -o` do with
# what already stands at the name they are given: a FIFO, a device, a link
# (to a file, to a device, to an open descriptor as /dev/stdout is), a file
# with its own permissions, owner and hard links; and what a signal or a
# closed standard output does meanwhile. `capture` and `record` are tried
# only on an X display (run it under scripts/with-x.sh); `convert` always.
set -u
cli=$1
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"
# The private folders of `-o -` and of what is written into go here, to be seen.
export TMPDIR=$work/tmp; mkdir "$TMPDIR"

# Waits up to 20 s for a command to succeed.
wait_for() { for _ in $(seq 400); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; return 1; }
gone() { ! kill -0 "$1" 2>/dev/null; }
has_private_folder() { ls -A "$1" | grep -q '^\.lentevisor-cli-'; }
mode_of() { stat -c %a "$1"; }

# A picture to convert: 64 x 48, blue beside red, and the BMP convert makes of it.
in=$work/in.ppm
convert -size 64x48 xc:red -fill blue -draw 'rectangle 0,0,31,47' "ppm:$in"
"$cli" convert "$in" "$work/expected.bmp" || { fail "convert: exit $?"; exit 1; }

# ---------------------------------------------------------------------------
# What stands at the name, for a command that writes "$1.bmp" (run as
# `write NAME`); $2 says which command, for the messages.
targets() {
    local what=$1 d=$work/$1
    mkdir "$d"
    # A FIFO with a reader: the bytes come through it, the FIFO stays a FIFO.
    mkfifo "$d/fifo.bmp"
    timeout 60 cat "$d/fifo.bmp" >"$d/from-fifo.bmp" & reader=$!
    write "$d/fifo.bmp" 2>"$work/err" || fail "$what -o FIFO: exit $?: $(cat "$work/err")"
    wait_for gone $reader; wait $reader
    [ -p "$d/fifo.bmp" ] || fail "$what -o FIFO: the FIFO was replaced"
    same_picture "$d/from-fifo.bmp" || fail "$what -o FIFO: the reader got no picture"
    # A link to /dev/null: nothing written anywhere, both stay as they were.
    ln -s /dev/null "$d/null.bmp"
    write "$d/null.bmp" 2>"$work/err" || fail "$what -o link to /dev/null: exit $?: $(cat "$work/err")"
    [ -L "$d/null.bmp" ] && [ -c /dev/null ] || fail "$what -o link to /dev/null: the link was replaced"
    # A link to /dev/full: the device's refusal is the command's failure.
    ln -s /dev/full "$d/full.bmp"
    write "$d/full.bmp" 2>"$work/err"; rc=$?
    [ $rc = 1 ] && [ "$(cat "$work/err")" = "lentevisor-cli: cannot write \"$d/full.bmp\": No space left on device" ] \
        || fail "$what -o link to /dev/full: exit $rc, $(cat "$work/err")"
    [ -L "$d/full.bmp" ] || fail "$what -o link to /dev/full: the link was replaced"
    # A link to standard output, as /dev/stdout is: into a redirected file, into a pipe.
    ln -s /proc/self/fd/1 "$d/stdout.bmp"
    write "$d/stdout.bmp" >"$d/redirected.bmp" 2>"$work/err" || fail "$what -o /dev/stdout > file: exit $?: $(cat "$work/err")"
    same_picture "$d/redirected.bmp" || fail "$what -o /dev/stdout > file: no picture in the file"
    write "$d/stdout.bmp" 2>"$work/err" | cat >"$d/piped.bmp"
    same_picture "$d/piped.bmp" || fail "$what -o /dev/stdout | cat: no picture through the pipe: $(cat "$work/err")"
    [ -L "$d/stdout.bmp" ] || fail "$what -o /dev/stdout: the link was replaced"
    # Links to a file, through a folder and relative: the file is replaced, the links stay.
    mkdir "$d/sub"; printf old >"$d/sub/file.bmp"
    ln -s sub/file.bmp "$d/first.bmp"; ln -s first.bmp "$d/second.bmp"
    write "$d/second.bmp" 2>"$work/err" || fail "$what -o link to a file: exit $?: $(cat "$work/err")"
    [ -L "$d/first.bmp" ] && [ -L "$d/second.bmp" ] || fail "$what -o link to a file: a link was replaced"
    same_picture "$d/sub/file.bmp" || fail "$what -o link to a file: the file it leads to was not written"
    # A dangling link: the file it names is made, as with the shell's >.
    ln -s sub/new.bmp "$d/dangling.bmp"
    write "$d/dangling.bmp" 2>"$work/err" || fail "$what -o dangling link: exit $?: $(cat "$work/err")"
    [ -L "$d/dangling.bmp" ] && same_picture "$d/sub/new.bmp" || fail "$what -o dangling link: not made where it points"
    # A file's permissions stay; so do its owner and group (root can give them).
    printf old >"$d/private.bmp"; chmod 600 "$d/private.bmp"
    printf old >"$d/shared.bmp"; chmod 664 "$d/shared.bmp"
    for f in private shared; do
        before=$(mode_of "$d/$f.bmp")
        write "$d/$f.bmp" 2>"$work/err" || fail "$what -o $f: exit $?: $(cat "$work/err")"
        same_picture "$d/$f.bmp" || fail "$what -o $f: not replaced"
        [ "$(mode_of "$d/$f.bmp")" = "$before" ] || fail "$what -o $f: mode $(mode_of "$d/$f.bmp"), was $before"
    done
    if [ "$(id -u)" = 0 ]; then
        printf old >"$d/theirs.bmp"; chown nobody:nogroup "$d/theirs.bmp"
        write "$d/theirs.bmp" 2>"$work/err" || fail "$what -o another's file: exit $?: $(cat "$work/err")"
        same_picture "$d/theirs.bmp" || fail "$what -o another's file: not replaced"
        [ "$(stat -c %U:%G "$d/theirs.bmp")" = nobody:nogroup ] || fail "$what -o another's file: now $(stat -c %U:%G "$d/theirs.bmp")"
    fi
    # Hard links: every name of the file sees the new picture.
    printf old >"$d/linked.bmp"; ln "$d/linked.bmp" "$d/other-name.bmp"
    write "$d/linked.bmp" 2>"$work/err" || fail "$what -o hard-linked file: exit $?: $(cat "$work/err")"
    same_picture "$d/other-name.bmp" || fail "$what -o hard-linked file: the other name kept the old file"
    [ "$(stat -c %h "$d/linked.bmp")" = 2 ] || fail "$what -o hard-linked file: the links were parted"
    # Nothing of ours is left beside any of them.
    ! has_private_folder "$d" && ! has_private_folder "$d/sub" || fail "$what: a private folder was left: $(ls -A "$d")"
    [ -z "$(ls -A "$TMPDIR")" ] || fail "$what: left $(ls -A "$TMPDIR") in TMPDIR"
}

# A signal while the finished picture waits for a FIFO's reader: the private
# folder goes with the process, which ends by that signal.
signals() {
    local what=$1 d=$work/$1-signals
    mkdir "$d"; mkfifo "$d/fifo.bmp"
    for signal in TERM HUP INT; do
        # SIGINT as a terminal's Ctrl+C would: a script's background jobs ignore it otherwise.
        env --default-signal=INT "${write_command[@]}" "$d/fifo.bmp" 2>/dev/null & writer=$!; pids+=($writer)
        if ! wait_for has_private_folder "$TMPDIR"; then
            fail "$what, SIG$signal: no private folder while waiting for the reader"; kill -KILL $writer; wait $writer; continue
        fi
        kill -$signal $writer; { wait $writer; } 2>/dev/null; rc=$?
        [ $rc = $((128 + $(kill -l $signal))) ] || fail "$what, SIG$signal: exit $rc"
        [ -z "$(ls -A "$TMPDIR")" ] || { fail "$what, SIG$signal: left $(ls -A "$TMPDIR")"; rm -rf "$TMPDIR"/.lentevisor-cli-*; }
    done
}

same_picture() { cmp -s "$1" "$work/expected.bmp"; }
write_command=("$cli" convert "$in")
write() { "${write_command[@]}" "$@"; }
targets convert
signals convert

# A FIFO nobody reads yet: the picture waits for its reader, whatever its
# size (one that fits the pipe's buffer is not dropped into it, one that does
# not does not hang), and the reader that comes later gets all of it.
d=$work/fifo-later; mkdir "$d"; mkfifo "$d/fifo.bmp"
convert -size 1200x900 gradient:red-blue "ppm:$work/large.ppm"
for size in small large; do
    src=$in; [ $size = large ] && src=$work/large.ppm
    "$cli" convert "$src" "$d/direct.bmp" || fail "convert $size: exit $?"
    "$cli" convert "$src" "$d/fifo.bmp" 2>"$work/err" & writer=$!; pids+=($writer)
    wait_for has_private_folder "$TMPDIR" || fail "FIFO without a reader, $size picture: it did not wait for one"
    timeout 20 cat "$d/fifo.bmp" >"$d/from-fifo.bmp"
    wait $writer; rc=$?
    [ $rc = 0 ] && cmp -s "$d/from-fifo.bmp" "$d/direct.bmp" \
        || fail "FIFO without a reader, $size picture: exit $rc, $(stat -c %s "$d/from-fifo.bmp") of $(stat -c %s "$d/direct.bmp") bytes: $(cat "$work/err")"
    [ -p "$d/fifo.bmp" ] && [ -z "$(ls -A "$TMPDIR")" ] || fail "FIFO without a reader, $size picture: left $(ls -A "$TMPDIR")"
done

# Another user's file that may be written: in a folder that may not be
# written, and in one that may, it is written into, and stays theirs.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    for mode in 755 777; do
        d=$work/folder-$mode; mkdir "$d"; printf old >"$d/root.bmp"; chmod 666 "$d/root.bmp"
        chmod $mode "$d"; chmod 755 "$work"; chmod 644 "$in"; chmod 777 "$TMPDIR"
        setpriv --reuid nobody --regid nogroup --clear-groups "$cli" convert "$in" "$d/root.bmp" 2>"$work/err" \
            || fail "convert as another user, folder $mode: exit $?: $(cat "$work/err")"
        same_picture "$d/root.bmp" && [ "$(stat -c %U:%a "$d/root.bmp")" = root:666 ] \
            || fail "convert as another user, folder $mode: $(stat -c %U:%a "$d/root.bmp"), $(cmp "$d/root.bmp" "$work/expected.bmp")"
        [ "$(ls -A "$d")" = root.bmp ] && [ -z "$(ls -A "$TMPDIR")" ] || fail "convert as another user, folder $mode: left something"
    done
    chmod 700 "$TMPDIR"
fi

# --- leftovers of killed runs are cleared by the next run in their folder:
# only ours, held by nobody and unchanged for a while ---
d=$work/leftovers; mkdir "$d"
for name in stale fresh held theirs; do mkdir "$d/.lentevisor-cli-$name"; printf x >"$d/.lentevisor-cli-$name/capture.bmp"; done
touch -d '-10 minutes' "$d"/.lentevisor-cli-{stale,held,theirs}
[ "$(id -u)" = 0 ] && chown -R nobody "$d/.lentevisor-cli-theirs"
mkdir "$d/.unrelated"; touch -d '-10 minutes' "$d/.unrelated"
flock "$d/.lentevisor-cli-held" sleep 60 & holder=$!; pids+=($holder)
wait_for sh -c "! flock -n '$d/.lentevisor-cli-held' true"
"$cli" convert "$in" "$d/out.bmp" || fail "leftovers: exit $?"
expected_left=".lentevisor-cli-fresh .lentevisor-cli-held .unrelated out.bmp"
[ "$(id -u)" = 0 ] && expected_left=".lentevisor-cli-fresh .lentevisor-cli-held .lentevisor-cli-theirs .unrelated out.bmp"
left=$(ls -A "$d" | sort | tr '\n' ' ')
[ "$left" = "$expected_left " ] || fail "leftovers: the folder holds $left"
kill $holder; wait $holder 2>/dev/null

# --- a closed standard output is not where a picture goes ---
"$cli" convert "$in" - --format bmp >&- 2>"$work/err"; rc=$?
[ $rc = 1 ] && [ "$(cat "$work/err")" = "lentevisor-cli: cannot write to standard output: Bad file descriptor" ] \
    || fail "convert to a closed standard output: exit $rc, $(cat "$work/err")"

# ---------------------------------------------------------------------------
if [ -z "${DISPLAY:-}" ]; then
    echo "note: no X display; capture and record were not tried" >&2
    [ $failures = 0 ] && echo "output targets: all passed"
    exit $((failures > 0))
fi

# The screen: xlogo in the corner, which capture's BMPs are compared with
# (it also keeps the server from resetting between our clients).
xlogo -geometry 64x48+0+0 -fg '#ffcc00' -bg '#802020' & pids+=($!)
logo_shown() { import -window root -crop 64x48+0+0 +repage "$work/logo.png" && [ "$(convert "$work/logo.png" -unique-colors -format %w info:)" -ge 2 ]; }
wait_for logo_shown || fail "xlogo never showed"
"$cli" capture --mode rect --rect 0,0,64,48 --format bmp -o "$work/expected.bmp" || { fail "capture: exit $?"; exit 1; }
write_command=("$cli" capture --mode rect --rect 0,0,64,48 --format bmp -o)
targets capture
signals capture

# --- closed standard streams: -o - is refused, a file still made, nothing
# goes down the X connection ---
"$cli" capture --format bmp -o - >&- 2>"$work/err"; rc=$?
[ $rc = 1 ] && [ "$(cat "$work/err")" = "lentevisor-cli: cannot write to standard output: Bad file descriptor" ] \
    || fail "capture -o - to a closed standard output: exit $rc, $(cat "$work/err")"
mkdir "$work/closed"
"$cli" capture --mode rect --rect 0,0,64,48 --format bmp --folder "$work/closed" --pattern shot <&- >&- 2>"$work/err" \
    || fail "capture with standard input and output closed: exit $?, $(cat "$work/err")"
same_picture "$work/closed/shot.bmp" || fail "capture with standard input and output closed: no picture"
"$cli" capture --mode rect --rect 0,0,64,48 --format bmp -o - 2>&- | cat >"$work/closed-err.bmp"
same_picture "$work/closed-err.bmp" || fail "capture -o - with standard error closed: no picture"

# --- record: an existing file is replaced only by a finished recording ---
d=$work/record; mkdir "$d"
record() { "$cli" record --rect 0,0,64,48 --fps 10 --no-pointer "$@"; }
is_gif() { [ "$(head -c 6 "$1")" = GIF89a ] && identify "$1" >/dev/null 2>&1; }
printf old >"$d/old.gif"; chmod 600 "$d/old.gif"
record --duration 0.3 -o "$d/old.gif" >/dev/null 2>"$work/err" || fail "record over a file: exit $?: $(cat "$work/err")"
is_gif "$d/old.gif" || fail "record over a file: not a GIF"
[ "$(mode_of "$d/old.gif")" = 600 ] || fail "record over a file: mode $(mode_of "$d/old.gif")"
[ "$(ls -A "$d")" = old.gif ] || fail "record over a file: left $(ls -A "$d")"
# Through a FIFO and a link to it.
mkfifo "$d/fifo.gif"; ln -s fifo.gif "$d/fifo-link.gif"
timeout 60 cat "$d/fifo.gif" >"$d/from-fifo.gif" & reader=$!
record --duration 0.3 -o "$d/fifo-link.gif" >/dev/null 2>"$work/err" || fail "record to a FIFO: exit $?: $(cat "$work/err")"
wait_for gone $reader; wait $reader
is_gif "$d/from-fifo.gif" && [ -p "$d/fifo.gif" ] && [ -L "$d/fifo-link.gif" ] || fail "record to a FIFO: nothing came through"
rm "$d/fifo.gif" "$d/fifo-link.gif" "$d/from-fifo.gif"
[ -z "$(ls -A "$TMPDIR")" ] || fail "record to a FIFO: left $(ls -A "$TMPDIR") in TMPDIR"
# A full disk fails the recording and leaves the old file whole (needs the right to mount).
mkdir "$d/small"
if mount -t tmpfs -o size=64k tmpfs "$d/small" 2>/dev/null; then
    head -c 40000 /dev/urandom >"$d/small/big.gif"; cp "$d/small/big.gif" "$d/big.copy"
    # Noise all over the screen: far more than the disk holds.
    head -c $((640 * 480 * 3)) /dev/urandom | convert -size 640x480 -depth 8 rgb:- "$work/noise.png"
    display -geometry +0+0 "$work/noise.png" & noise=$!; pids+=($noise)
    noise_shown() { import -window root -crop 16x16+0+0 +repage "$work/corner.png" && [ "$(convert "$work/corner.png" -unique-colors -format %w info:)" -gt 100 ]; }
    wait_for noise_shown || fail "the noise never showed"
    "$cli" record --rect 0,0,640,480 --fps 10 --no-pointer --duration 2 -o "$d/small/big.gif" >/dev/null 2>"$work/err"; rc=$?
    [ $rc = 1 ] && grep -qxF "lentevisor-cli: cannot write the recording to \"$d/small/big.gif\": No space left on device" \
        "$work/err" || fail "record on a full disk: exit $rc, $(cat "$work/err")"
    cmp -s "$d/small/big.gif" "$d/big.copy" || fail "record on a full disk: the old file was touched"
    [ "$(ls -A "$d/small")" = big.gif ] || fail "record on a full disk: left $(ls -A "$d/small")"
    umount "$d/small"; rm "$d/big.copy"
    kill $noise; wait $noise 2>/dev/null
else
    echo "note: cannot mount a small tmpfs here; the full-disk case of record was not run" >&2
fi
# The folder removed while recording: a failure, not the name of a file that
# is gone; the same over an existing file (written beside it meanwhile).
for over in new existing; do
    mkdir "$d/gone"
    [ $over = existing ] && printf old >"$d/gone/rec.gif"
    record --duration 60 -o "$d/gone/rec.gif" >"$work/out" 2>"$work/err" & rec=$!; pids+=($rec)
    if [ $over = new ]; then
        wait_for test -s "$d/gone/rec.gif" || fail "record into a folder to remove: nothing at the name"
    else
        wait_for sh -c "ls '$d/gone' | grep -q '^rec\.recording-......\.gif$'" || fail "record into a folder to remove: no recording beside the file"
    fi
    rm -rf "$d/gone"
    kill -INT $rec; wait $rec; rc=$?
    [ $rc = 1 ] && [ ! -s "$work/out" ] \
        && grep -qxF "lentevisor-cli: cannot write the recording to \"$d/gone/rec.gif\": check that the folder exists and can be written to" "$work/err" \
        || fail "record, the folder removed ($over file): exit $rc, said $(cat "$work/out") $(cat "$work/err")"
done
# Killed outright: a new file is the recording itself; over an existing file,
# the recording is beside it under a name of its own, and the old file whole.
record --duration 60 -o "$d/new.gif" >/dev/null 2>&1 & rec=$!; pids+=($rec)
wait_for test -s "$d/new.gif" || fail "record to a new file: nothing at the name while recording"
kill -KILL $rec; wait $rec 2>/dev/null
printf old >"$d/kept.gif"
record --duration 60 -o "$d/kept.gif" >/dev/null 2>&1 & rec=$!; pids+=($rec)
wait_for sh -c "ls '$d' | grep -q '^kept\.recording-......\.gif$'" || fail "record over a file: no recording beside it"
kill -KILL $rec; wait $rec 2>/dev/null
[ "$(cat "$d/kept.gif")" = old ] || fail "record over a file, killed: the old file was touched"
# A closed standard output: refused before anything is recorded.
record --duration 0.3 -o - >&- 2>"$work/err"; rc=$?
[ $rc = 1 ] && [ "$(cat "$work/err")" = "lentevisor-cli: cannot write to standard output: Bad file descriptor" ] \
    || fail "record -o - to a closed standard output: exit $rc, $(cat "$work/err")"

[ $failures = 0 ] && echo "output targets: all passed"
exit $((failures > 0))
