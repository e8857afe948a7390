#!/usr/bin/env bash
# Latency of `lentevisor-cli capture --mode rect`, from start to file written,
# for a 1920x1080 rectangle of a screen showing a real screenshot; ImageMagick's
# `import` of the same rectangle as a yardstick.
#   bench/capture-latency.sh [BUILD_DIR]   (a Release build; default build-release)
# Needs: hyperfine imagemagick xvfb openbox. Starts its own display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
cli=$build/src/cli/lentevisor-cli
[ -x "$cli" ] || { echo "no $cli: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
if [ "${LV_CAPTURE_BENCH_INNER:-}" != 1 ]; then
  LV_CAPTURE_BENCH_INNER=1 exec "$root/scripts/with-x.sh" --wm --size 1920x1080 -- "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"
# Something worth encoding on the screen: the screenshot as the root background.
# (display sets the background and then reports a failure to open its own window: ignored)
display -window root -resize '1920x1080!' "$root/bench/images/screenshot.png" 2>/dev/null || true
mkdir "$work/out"
rect="--mode rect --rect 0,0,1920,1080 --folder $work/out --pattern shot"
hyperfine --warmup 2 --runs 20 -N --prepare "rm -f $work/out/shot.jpg $work/out/shot.gif $work/out/shot.bmp" \
  --export-markdown "$work/capture.md" \
  -n "capture jpg" "$cli capture $rect --format jpg" \
  -n "capture gif" "$cli capture $rect --format gif" \
  -n "capture bmp" "$cli capture $rect --format bmp" \
  -n "import jpg (ImageMagick)" "import -window root -crop 1920x1080+0+0 -quality 80 $work/out/shot.jpg"
cat "$work/capture.md"
