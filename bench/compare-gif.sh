#!/usr/bin/env bash
# Whole process against whole process, in one run: our GIF capture road
# against ImageMagick and giflib on the same 1920×1080 pictures.
#   bench/compare-gif.sh [BUILD_DIR]   (a Release build; default build-release)
# Needs: hyperfine imagemagick giflib-tools python3.
# Besides hyperfine's table (means), prints the medians and their ratios: on a
# machine whose memory is now and then slow to hand out, a few slow runs move
# the means of the short commands far more than their medians.
set -euo pipefail
# The real ImageMagick, not whatever wrapper may come first on PATH.
im=/usr/bin/convert
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
cli=$build/src/cli/lentevisor-cli
[ -x "$cli" ] || { echo "no $cli: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for pic in screenshot photo; do
  convert "$root/bench/images/$pic.png" "$work/$pic.ppm"
  convert "$root/bench/images/$pic.png" -depth 8 "rgb:$work/$pic.rgb"
  echo "== $pic"
  hyperfine --warmup 3 --runs 30 -N --export-markdown "$work/$pic.md" --export-json "$work/$pic.json" \
    -n lentevisor "$cli convert $work/$pic.ppm $work/a.gif --palette 0" \
    -n imagemagick "$im $work/$pic.ppm +dither -colors 256 $work/b.gif" \
    -n gif2rgb "bash -c 'gif2rgb -c 8 -s 1920 1080 -1 $work/$pic.rgb > $work/c.gif'"
  cat "$work/$pic.md"
  python3 - "$work/$pic.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
medians = {r["command"]: statistics.median(r["times"]) * 1e3 for r in results}
ours = medians["lentevisor"]
for name, ms in medians.items():
    print(f"median {name}: {ms:.1f} ms ({ms / ours:.2f} x lentevisor)")
PY
done
