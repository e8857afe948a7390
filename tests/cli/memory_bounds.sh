#!/usr/bin/env bash
# memory_bounds.sh CLI SANITIZED: inputs of a few bytes that announce gigabytes
# must be refused with their reason, in little memory, not with an allocation
# failure: a plain PPM whose header promises far more samples than follow, a
# PNG signature followed by bytes that are no PNG (from a device that never
# ends), a PNG header announcing a picture too large, and a recording area far
# larger than the screen (run it under scripts/with-x.sh). The memory is
# bounded by `ulimit -v`; under AddressSanitizer, whose shadow memory takes
# terabytes of address space, the peak resident size is measured instead.
set -u
cli=$1
sanitized=${2:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"

# bounded MEGABYTES WHAT EXPECTED-STATUS EXPECTED-TEXT COMMAND...: runs COMMAND
# (a shell line, with the program in $cli) in at most MEGABYTES.
bounded() {
    local mb=$1 what=$2 status=$3 text=$4 line=$5 got
    if [ "$sanitized" = 1 ]; then
        timeout 120 /usr/bin/time -f %M -o "$work/peak" bash -c "$line" > "$work/out" 2> "$work/err"; got=$?
        local peak; peak=$(tail -1 "$work/peak")
        [ "${peak:-0}" -le $((mb * 1024)) ] || fail "$what: a peak of $((peak / 1024)) MB"
    else
        (ulimit -v $((mb * 1024)); timeout 120 bash -c "$line") > "$work/out" 2> "$work/err"; got=$?
    fi
    [ $got = "$status" ] || fail "$what: exit $got, not $status ($(head -c 300 "$work/err"))"
    grep -qF -- "$text" "$work/err" || fail "$what: said \"$(head -c 300 "$work/err")\", not \"$text\""
    ! grep -q "bad_alloc\|AddressSanitizer\|allocat" "$work/err" || fail "$what: ran out of memory"
}
export cli work

# A plain PPM of 16384 x 16384 with three samples.
printf 'P3 16384 16384 255\n1 2 3' > "$work/few.ppm"
bounded 400 "P3 through a pipe" 1 "PPM pixel data is truncated (3 of 805306368 samples)" \
    'cat "$work/few.ppm" | "$cli" convert - "$work/x.png"'
bounded 400 "P3 file" 1 "PPM pixel data is truncated (3 of 805306368 samples)" \
    '"$cli" convert "$work/few.ppm" "$work/x.png"'
# A bad sample among the few is still named as such.
printf 'P3 16384 16384 255\n1 2 300' > "$work/bad.ppm"
bounded 400 "P3 with a sample above maxval" 1 "PPM sample 300 is above maxval 255" \
    '"$cli" convert "$work/bad.ppm" "$work/x.png"'

# A PNG signature, then zeros for ever; then a header of 65535 x 65535.
bounded 400 "PNG signature and zeros" 1 "not a readable PNG file" \
    '{ printf "\211PNG\r\n\032\n"; cat /dev/zero; } | "$cli" convert - "$work/x.bmp"'
bounded 400 "PNG of 65535 x 65535" 1 "picture is too large (65535 x 65535)" \
    '{ printf "\211PNG\r\n\032\n\0\0\0\015IHDR\0\0\377\377\0\0\377\377\010\002\0\0\0\0\0\0\0"; cat /dev/zero; } | "$cli" convert - "$work/x.bmp"'

# A header of 16384 x 16384, within the limit, over a few bytes of pixels.
printf '\211PNG\015\012\032\012\000\000\000\015IHDR\000\000@\000\000\000@\000\010\002\000\000\000&\252\207\323\000\000\000\014IDATx\234c\140\240=\000\000\000d\000\001\206d<5\000\000\000\000IEND\256B\140\202' > "$work/few.png"
bounded 400 "PNG of 16384 x 16384 with a few bytes of pixels" 1 "damaged PNG file" \
    '"$cli" convert "$work/few.png" "$work/x.bmp"'
bounded 400 "the same PNG through a pipe" 1 "damaged PNG file" \
    'cat "$work/few.png" | "$cli" convert - "$work/x.bmp"'
# A recording area far larger than the screen records the screen.
if [ -n "${DISPLAY:-}" ]; then
    size=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
    bounded 900 "a recording of 20000 x 20000" 0 "reaches past the screen (0,0,${size/x/,}): recording 0,0,${size/x/,}" \
        '"$cli" record --rect 0,0,20000,20000 --duration 0.3 --fps 5 --no-pointer -o "$work/big.gif"'
    giftext "$work/big.gif" | grep -q "Width = ${size%x*}, Height = ${size#*x}\." \
        || fail "big recording: the GIF is not the screen's size ($size)"
    bounded 400 "a recording off the screen" 1 "the area 30000,30000,100,100 lies outside the screen" \
        '"$cli" record --rect 30000,30000,100,100 --duration 0.3 -o "$work/off.gif"'
    [ ! -e "$work/off.gif" ] || fail "off the screen: a file was made"
fi

[ $failures = 0 ] && echo "memory bounds: all passed"
exit $((failures > 0))
