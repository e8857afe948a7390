#!/usr/bin/env bash
# A long full-screen recording as a user makes one: `lentevisor-cli record
# --mode full` of a 1920×1080 screen (the desktop screenshot behind a ticking
# clock and a terminal that scrolls a line every 30 ms) at 15 and at 30
# frames a second, stopped with Ctrl+C (SIGINT) after 60 seconds.
#   bench/record-memory.sh [BUILD_DIR...]   (Release builds; default build-release)
# Several build folders (a change and what it started from) take turns in
# each round, so that they meet the same load on a shared machine.
# LV_BENCH_ROUNDS sets the rounds (default 1), LV_BENCH_SECONDS the length of
# each recording (default 60), LV_RECORD_QUALITY the recording's --quality
# (exact or compact; unset: the default), LV_RECORD_FORMAT the file's format
# (gif or webp; default gif).
# Needs: xvfb openbox x11-apps xterm imagemagick time procps python3.
# Prints for each recording: peak RSS of the recording process, frames due
# (the file's length, the sum of its delays, × fps), frames skipped (as the
# program reports them), frames in the file (fewer than those encoded where
# the scene did not change between two grabs: such a frame is folded into
# the one before; more in the compact mode at 25 frames a second or fewer,
# where changes far apart go in two frames), the share of one core used, and the time from SIGINT to
# the process's exit (the file closed, everything torn down).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$root/build-release"
for build in "$@"; do
    [ -x "$build/src/cli/lentevisor-cli" ] || {
        echo "no $build/src/cli/lentevisor-cli: build lentevisor-cli with -DCMAKE_BUILD_TYPE=Release first" >&2
        exit 1
    }
done
for tool in xclock xterm display python3; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
if [ "${LV_RECORD_BENCH_INNER:-}" != 1 ]; then
    LV_RECORD_BENCH_INNER=1 exec "$root/scripts/with-x.sh" --wm --size 1920x1080 -- "$0" "$@"
fi
seconds=${LV_BENCH_SECONDS:-60}
rounds=${LV_BENCH_ROUNDS:-1}
work=$(mktemp -d)
scene=()
cleanup() {
    [ ${#scene[@]} -gt 0 ] && kill "${scene[@]}" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"

# (display sets the background and then reports a failure to open its own window: ignored)
display -window root -resize '1920x1080!' "$root/bench/images/screenshot.png" 2>/dev/null || true
xclock -digital -strftime '%H:%M:%S' -update 1 -geometry 300x60+1500+40 & scene+=($!)
xterm -geometry 100x40+200+150 -e sh -c 'while :; do date +%T.%N; sleep 0.03; done' & scene+=($!)
sleep 2

# Frames in a GIF (its image descriptors) or a WebP (its ANMF chunks) and its
# length in centiseconds (the delays of its graphic control extensions, the
# durations of its frames), from a walk over its blocks or chunks.
frames_and_length() {
    python3 - "$1" <<'EOF'
import sys
d = open(sys.argv[1], 'rb').read()
if d[:4] == b'RIFF':
    end = 8 + int.from_bytes(d[4:8], 'little')
    p, n, ms = 12, 0, 0
    while p + 8 <= end:
        size = int.from_bytes(d[p + 4:p + 8], 'little')
        if d[p:p + 4] == b'ANMF':
            n += 1
            ms += int.from_bytes(d[p + 20:p + 23], 'little')
        p += 8 + size + (size & 1)
    print(n, ms // 10)
    sys.exit()
p = 13 + (3 << ((d[10] & 7) + 1) if d[10] & 0x80 else 0)
n = cs = 0
def skip_blocks(p):
    while d[p]:
        p += d[p] + 1
    return p + 1
while p < len(d) and d[p] != 0x3B:
    if d[p] == 0x21:
        if d[p + 1] == 0xF9:
            cs += d[p + 4] | d[p + 5] << 8
        p = skip_blocks(p + 2)
    elif d[p] == 0x2C:
        n += 1
        flags = d[p + 9]
        p += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
        p = skip_blocks(p + 1)
    else:
        sys.exit('not a GIF block at %d' % p)
print(n, cs)
EOF
}

record() { # build fps round
    local cli=$1/src/cli/lentevisor-cli fps=$2 gif=$work/rec.${LV_RECORD_FORMAT:-gif} log=$work/time.txt err=$work/err.txt
    # /usr/bin/time ignores SIGINT itself: the signal goes to its child (which
    # lentevisor-cli turned into the recording program by exec).
    local quality=()
    [ -n "${LV_RECORD_QUALITY:-}" ] && quality=(--quality "$LV_RECORD_QUALITY")
    /usr/bin/time -v -o "$log" "$cli" record --mode full --duration $((seconds * 10)) --fps "$fps" "${quality[@]}" -o "$gif" \
        >/dev/null 2>"$err" &
    local timer=$! child=""
    for _ in $(seq 100); do child=$(pgrep -P "$timer" || true); [ -n "$child" ] && break; sleep 0.05; done
    [ -n "$child" ] || { echo "the recording did not start" >&2; exit 1; }
    # The recording has begun once its file has a frame.
    for _ in $(seq 200); do [ -s "$gif" ] && break; sleep 0.05; done
    sleep "$seconds"
    local t0 t1
    t0=$(date +%s%N)
    kill -INT "$child"
    wait "$timer"
    t1=$(date +%s%N)
    local skipped frames cs
    read -r frames cs < <(frames_and_length "$gif")
    skipped=$(sed -n 's/.*: \([0-9]*\) of [0-9]* frames were skipped.*/\1/p' "$err")
    grep -v 'frames were skipped' "$err" >&2 || true
    printf '%-24s %4d %6d %10.1f %8d %8d %8d %8s %10.3f\n' "$(basename "$1")" "$fps" "$3" \
        "$(awk -F': ' '/Maximum resident set size/ {print $2 * 1024 / 1e6}' "$log")" \
        $(((cs * fps + 99) / 100)) "${skipped:-0}" "$frames" \
        "$(sed -n 's/.*Percent of CPU this job got: //p' "$log")" \
        "$(awk -v a="$t0" -v b="$t1" 'BEGIN {print (b - a) / 1e9}')"
    rm -f "$gif"
}

echo "$seconds-second recordings of a 1920x1080 screen, stopped by SIGINT"
printf '%-24s %4s %6s %10s %8s %8s %8s %8s %10s\n' build fps round "peak MB" due skipped "in file" CPU "stop s"
for ((r = 1; r <= rounds; r++)); do
    for fps in 15 30; do
        for build in "$@"; do
            record "$build" "$fps" "$r"
        done
    done
done
