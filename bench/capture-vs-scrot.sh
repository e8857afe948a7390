#!/usr/bin/env bash
# `lentevisor-cli capture --mode full` against scrot, whole process against
# whole process in one run, for JPG and BMP, on a 1920x1080 screen showing the
# desktop screenshot of bench/images.
#   bench/capture-vs-scrot.sh [BUILD_DIR]   (a Release build; default build-release)
# Prints hyperfine's table and the medians with their ratios to scrot.
# Needs: hyperfine scrot xvfb openbox imagemagick python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
cli=$build/src/cli/lentevisor-cli
[ -x "$cli" ] || { echo "no $cli: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
command -v scrot >/dev/null || { echo "scrot is not installed (apt-get install scrot)" >&2; exit 1; }
if [ "${LV_SCROT_BENCH_INNER:-}" != 1 ]; then
  LV_SCROT_BENCH_INNER=1 exec "$root/scripts/with-x.sh" --wm --size 1920x1080 -- "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"
display -window root -resize '1920x1080!' "$root/bench/images/screenshot.png" 2>/dev/null || true
mkdir "$work/out"
full="--mode full --folder $work/out --pattern shot"
hyperfine --warmup 3 --runs 30 -N --prepare "rm -f $work/out/shot.jpg $work/out/shot.bmp $work/s.jpg $work/s.bmp" \
  --export-markdown "$work/scrot.md" --export-json "$work/scrot.json" \
  -n "capture jpg" "$cli capture $full --format jpg --quality 75" \
  -n "scrot jpg" "scrot --overwrite --quality 75 $work/s.jpg" \
  -n "capture bmp" "$cli capture $full --format bmp" \
  -n "scrot bmp" "scrot --overwrite $work/s.bmp"
cat "$work/scrot.md"
python3 - "$work/scrot.json" <<'PY'
import json, statistics, sys
medians = {r["command"]: statistics.median(r["times"]) * 1e3 for r in json.load(open(sys.argv[1]))["results"]}
for fmt in ("jpg", "bmp"):
    ours, theirs = medians[f"capture {fmt}"], medians[f"scrot {fmt}"]
    print(f"median {fmt}: capture {ours:.1f} ms, scrot {theirs:.1f} ms: {ours / theirs:.2f} x scrot")
PY
