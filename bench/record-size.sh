#!/usr/bin/env bash
# File size and quality of our animated GIF against ImageMagick's on the same
# frames: the synthetic 640×480 screencast of gif_animation_bench (10 s at
# 15 fps, a terminal being typed into and a window dragged across).
#   bench/record-size.sh [BUILD_DIR]   (a Release build; default build-release)
# Needs: imagemagick.
# ImageMagick goes twice: `convert frames... out.gif` as it comes (every frame
# whole) and with -layers Optimize (changed rectangles and transparency, as
# ours). Quality is the mean PSNR of every tenth frame, drawn over the frames
# before it (-coalesce), against the source frame.
set -euo pipefail
im=/usr/bin/convert
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
bench=$build/bench/gif_animation_bench
[ -x "$bench" ] || { echo "no $bench: build it with -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --dump "$work"
frames=("$work"/frame-*.ppm)
t0=$(date +%s%N)
"$im" "${frames[@]}" -delay 7 -loop 0 "$work/imagemagick.gif"
t1=$(date +%s%N)
"$im" "${frames[@]}" -delay 7 -loop 0 -layers Optimize "$work/imagemagick-optimize.gif"
t2=$(date +%s%N)
echo "ImageMagick: $(((t1 - t0) / 1000000)) ms plain, $(((t2 - t1) / 1000000)) ms with -layers Optimize (wall clock)"

mean_psnr() {
    local gif=$1 dir; dir=$(mktemp -d -p "$work")
    "$im" "$gif" -coalesce "$dir/f-%03d.ppm"
    local sum=0 n=0 i p
    for ((i = 0; i < ${#frames[@]}; i += 10)); do
        p=$(compare -metric PSNR "$dir/f-$(printf %03d $i).ppm" "${frames[$i]}" null: 2>&1 || true)
        case "$p" in inf*|1.#INF*) p=99 ;; esac # identical frames
        sum=$(awk -v a="$sum" -v b="$p" 'BEGIN {print a + b}'); n=$((n + 1))
    done
    awk -v a="$sum" -v n="$n" 'BEGIN {printf "%.2f", a / n}'
}
printf '%-28s %12s %10s\n' file bytes "PSNR dB"
for gif in lentevisor imagemagick imagemagick-optimize; do
    printf '%-28s %12d %10s\n' "$gif.gif" "$(stat -c %s "$work/$gif.gif")" "$(mean_psnr "$work/$gif.gif")"
done
