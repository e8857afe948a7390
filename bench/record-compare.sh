#!/usr/bin/env bash
# Recording against ffmpeg, in the same run, over the same scripted scene: a
# 10-second scene in a 640×480 area under Xvfb with openbox (terminal-scene.sh:
# text typed into an xterm while a window is dragged across), recorded at once by
# `lentevisor-cli record` and by ffmpeg's x11grab into a lossless video, which
# ffmpeg then turns into a GIF the usual two-pass way (palettegen, paletteuse).
# A second `lentevisor-cli record --quality compact` records beside the first.
#   bench/record-compare.sh [BUILD_DIR]   (a Release build; default build-release)
# Needs: ffmpeg xterm xdotool xvfb openbox (apt-get install ffmpeg xterm);
# gifsicle for the lossy GIFs (apt-get install gifsicle).
# Prints file sizes, the CPU time of each recorder (ffmpeg's: the capture and
# both passes) and the pooled PSNR of each GIF against the lossless capture
# (see psnr below): our exact and compact modes on the very same frames, and
# the smallest GIFs ffmpeg and gifsicle make from them (ffmpeg's palette of
# the changes, rectangles of the changes, then gifsicle -O3 --lossy=N).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
cli=$build/src/cli/lentevisor-cli
[ -x "$cli" ] || { echo "no $cli: build lentevisor-cli with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
for tool in ffmpeg xterm xdotool; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
[ -n "${LV_BENCH_KEEP:-}" ] && echo "keeping $work" >&2 || trap 'rm -rf "$work"' EXIT
export LV_BENCH_WORK=$work LV_BENCH_CLI=$cli LV_BENCH_SCENE=$root/bench/terminal-scene.sh
fps=${LV_RECORD_FPS:-15}
export LV_RECORD_FPS=$fps

bash "$root/scripts/with-x.sh" --wm --size 1024x768 -- bash -c '
set -u
work=$LV_BENCH_WORK; cli=$LV_BENCH_CLI; fps=$LV_RECORD_FPS
. "$LV_BENCH_SCENE"
scene_open
# Both recorders start together; ffmpeg keeps every frame losslessly.
/usr/bin/time -f "%U %S" -o "$work/ffmpeg-capture.time" ffmpeg -loglevel error -f x11grab -draw_mouse 0 -framerate $fps \
    -video_size 640x480 -i "$DISPLAY+0,0" -t 10 -c:v ffv1 "$work/raw.mkv" &
ff=$!
/usr/bin/time -f "%U %S" -o "$work/lentevisor.time" "$cli" record --rect 0,0,640,480 --duration 10 --fps $fps \
    --no-pointer -o "$work/lentevisor.gif" >/dev/null 2>"$work/lentevisor.err" &
lv=$!
/usr/bin/time -f "%U %S" -o "$work/compact.time" "$cli" record --rect 0,0,640,480 --duration 10 --fps $fps \
    --no-pointer --quality compact -o "$work/compact.gif" >/dev/null 2>"$work/compact.err" &
lvc=$!
# The scene starts once both are grabbing: our file has its first frame.
for _ in $(seq 100); do [ -s "$work/lentevisor.gif" ] && [ -s "$work/raw.mkv" ] && break; sleep 0.05; done
scene_play
wait $ff $lv $lvc
scene_close
'
cat "$work/lentevisor.err" "$work/compact.err" >&2 || true
t0=$(date +%s%N)
/usr/bin/time -f "%U %S" -o "$work/ffmpeg-pass1.time" ffmpeg -loglevel error -i "$work/raw.mkv" -vf palettegen "$work/palette.png"
/usr/bin/time -f "%U %S" -o "$work/ffmpeg-pass2.time" ffmpeg -loglevel error -i "$work/raw.mkv" -i "$work/palette.png" \
    -lavfi paletteuse "$work/ffmpeg.gif"
t1=$(date +%s%N)
cpu() { awk '{s += $1 + $2} END {printf "%.2f", s}' "$@"; }
# Quality, apart from when each recorder happened to grab: both GIF writers
# get the very same frames, ffmpeg's lossless capture, and each GIF is
# compared with them frame by frame (ffmpeg's psnr filter, PSNR of the mean
# squared error over the whole video).
ffmpeg -loglevel error -i "$work/raw.mkv" -vf fps=$fps "$work/raw-%04d.ppm"
bench=$build/bench/gif_animation_bench
[ -x "$bench" ] || { echo "no $bench: build it too (-DLV_BUILD_BENCH=ON)" >&2; exit 1; }
"$bench" --encode $fps "$work/lentevisor-same-frames.gif" "$work"/raw-*.ppm
"$bench" --encode-compact $fps "$work/compact-same-frames.gif" "$work"/raw-*.ppm
psnr() {
    ffmpeg -loglevel info -i "$1" -framerate $fps -i "$work/raw-%04d.ppm" -lavfi \
        "[0:v]fps=$fps,format=rgb24,setpts=N/($fps*TB)[a];[1:v]format=rgb24,setpts=N/($fps*TB)[b];[a][b]psnr=shortest=1" \
        -f null - 2>&1 | sed -n "s/.*PSNR .*average:\([0-9.inf]*\).*/\1/p" | tail -1
}
same=$(stat -c %s "$work/lentevisor-same-frames.gif")
compact=$(stat -c %s "$work/compact-same-frames.gif")
ours=$(stat -c %s "$work/lentevisor.gif"); theirs=$(stat -c %s "$work/ffmpeg.gif")
echo "live, each recorder on its own:"
printf '  %-14s %10s %16s\n' recorder bytes "CPU s (user+sys)"
printf '  %-14s %10d %16s\n' lentevisor "$ours" "$(cpu "$work/lentevisor.time")"
printf '  %-14s %10d %16s\n' "... compact" "$(stat -c %s "$work/compact.gif")" "$(cpu "$work/compact.time")"
printf '  %-14s %10d %16s\n' ffmpeg "$theirs" "$(cpu "$work/ffmpeg-capture.time" "$work/ffmpeg-pass1.time" "$work/ffmpeg-pass2.time")"
echo "the same frames (ffmpeg's capture) through both GIF writers:"
printf '  %-14s %10s %10s\n' writer bytes "PSNR dB"
printf '  %-14s %10d %10s\n' lentevisor "$same" "$(psnr "$work/lentevisor-same-frames.gif")"
compact_psnr=$(psnr "$work/compact-same-frames.gif")
printf '  %-14s %10d %10s\n' "... compact" "$compact" "$compact_psnr"
printf '  %-14s %10d %10s\n' ffmpeg "$theirs" "$(psnr "$work/ffmpeg.gif")"
if command -v gifsicle >/dev/null; then
    ffmpeg -loglevel error -i "$work/raw.mkv" -vf palettegen=stats_mode=diff "$work/palette-diff.png"
    ffmpeg -loglevel error -i "$work/raw.mkv" -i "$work/palette-diff.png" -lavfi paletteuse=diff_mode=rectangle \
        "$work/ffmpeg-diff.gif"
    smallest=""
    for lossy in 0 80 120 160 200 240 280; do
        gifsicle -O3 --lossy=$lossy "$work/ffmpeg-diff.gif" -o "$work/gifsicle.gif"
        size=$(stat -c %s "$work/gifsicle.gif"); db=$(psnr "$work/gifsicle.gif")
        printf '  %-14s %10d %10s\n' "gifsicle $lossy" "$size" "$db"
        if awk -v d="$db" 'BEGIN {exit !(d >= 40)}' && { [ -z "$smallest" ] || [ "$size" -lt "$smallest" ]; }; then
            smallest=$size
        fi
    done
    [ -n "$smallest" ] && echo "compact / smallest GIF of ffmpeg + gifsicle at 40 dB or more: $(awk -v a="$compact" \
        -v b="$smallest" 'BEGIN {printf "%.2f", a / b}') (compact at $compact_psnr dB)"
fi
echo "size ratio lentevisor/ffmpeg: live $(awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "%.2f", a / b}'), same frames $(awk -v a="$same" -v b="$theirs" 'BEGIN {printf "%.2f", a / b}')"
echo "ffmpeg's palette passes after the capture: $(((t1 - t0) / 1000000)) ms (wall clock)"
