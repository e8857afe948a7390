#!/usr/bin/env bash
# PNG output against the usual tools, whole process against whole process, in
# one run on the bench pictures (a 1920×1080 desktop screenshot and photograph):
#   convert: `lentevisor-cli convert IN.ppm OUT.png` against ImageMagick's
#            `convert IN.ppm OUT.png` (goal: at most 0.35× the time and 1.10×
#            the size, on both pictures);
#   capture: `lentevisor-cli capture --mode full --format png` of a 1920×1080
#            screen showing the screenshot, against `scrot` (goal: at most
#            1.0× the time, and a file no larger).
#   bench/png-compare.sh [BUILD_DIR]   (a Release build; default build-release)
# Needs: hyperfine imagemagick scrot xvfb openbox x11-utils python3. Starts its own display.
# Prints hyperfine's tables, then medians (a few slow runs on a busy machine
# move the means far more) with their ratios and the file sizes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
cli=$build/src/cli/lentevisor-cli
# The real ImageMagick, not whatever wrapper may come first on PATH.
im=/usr/bin/convert
[ -x "$cli" ] || { echo "no $cli: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
for tool in hyperfine scrot "$im"; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
if [ "${LV_PNG_BENCH_INNER:-}" != 1 ]; then
  LV_PNG_BENCH_INNER=1 exec "$root/scripts/with-x.sh" --wm --size 1920x1080 -- "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"

# report NAME JSON OURS_FILE THEIRS_FILE TIME_GOAL SIZE_GOAL: the medians of the
# commands named lentevisor and theirs in hyperfine's JSON, the time and size
# ratios, and whether the goals are met; then any other command's median.
report() {
  python3 - "$@" <<'PY'
import json, os, statistics, sys
name, results, ours_file, theirs_file, time_goal, size_goal = sys.argv[1:7]
medians = {r["command"]: statistics.median(r["times"]) * 1e3 for r in json.load(open(results))["results"]}
ours, theirs = medians.pop("lentevisor"), medians.pop("theirs")
size_ours, size_theirs = os.path.getsize(ours_file), os.path.getsize(theirs_file)
t, s = ours / theirs, size_ours / size_theirs
ok = "met" if t <= float(time_goal) and s <= float(size_goal) else "MISSED"
print(f"{name}: median {ours:.1f} ms vs {theirs:.1f} ms = {t:.2f}x (goal {time_goal}x); "
      f"size {size_ours} vs {size_theirs} bytes = {s:.3f}x (goal {size_goal}x): {ok}")
for other, ms in medians.items():
    print(f"  {other}: median {ms:.1f} ms = {ms / theirs:.2f}x")
PY
}

summary=()
for pic in screenshot photo; do
  "$im" "$root/bench/images/$pic.png" "$work/$pic.ppm"
  echo "== convert $pic"
  hyperfine --warmup 2 --runs 15 -N --export-markdown "$work/$pic.md" --export-json "$work/$pic.json" \
    -n lentevisor "$cli convert $work/$pic.ppm $work/ours-$pic.png" \
    -n theirs "$im $work/$pic.ppm $work/im-$pic.png"
  cat "$work/$pic.md"
  summary+=("$(report "convert $pic" "$work/$pic.json" "$work/ours-$pic.png" "$work/im-$pic.png" 0.35 1.10)")
done

# Only the display that with-x.sh started is ours to paint on.
root_size=$(xwininfo -root | awk '/-geometry/ {print $2}')
case $root_size in
  1920x1080+*) ;;
  *) echo "$DISPLAY is $root_size, not the screen with-x.sh started: another server answers there" >&2; exit 1 ;;
esac
# Something worth encoding on the screen: the screenshot as the root background,
# checked before the runs. (display sets the background and then reports a
# failure to open its own window: ignored)
display -window root -resize '1920x1080!' "$root/bench/images/screenshot.png" 2>/dev/null || true
import -window root "$work/screen.png"
[ "$(compare -metric AE "$work/screen.png" "$root/bench/images/screenshot.png" null: 2>&1)" = 0 ] \
  || { echo "the screen does not show the screenshot" >&2; exit 1; }
mkdir "$work/out"
echo "== capture full screen (theirs: scrot; bmp: the same capture without PNG encoding)"
# One --prepare per command: each takes a name that is free, and its last file stays for the sizes.
hyperfine --warmup 2 --runs 15 -N --prepare "rm -f $work/out/full.png" --prepare "rm -f $work/scrot.png" \
  --prepare "rm -f $work/out/full.bmp" --export-markdown "$work/capture.md" --export-json "$work/capture.json" \
  -n lentevisor "$cli capture --mode full --format png --folder $work/out --pattern full" \
  -n theirs "scrot $work/scrot.png" \
  -n bmp "$cli capture --mode full --format bmp --folder $work/out --pattern full"
cat "$work/capture.md"
summary+=("$(report "capture full" "$work/capture.json" "$work/out/full.png" "$work/scrot.png" 1.0 1.0)")

echo
printf '%s\n' "${summary[@]}"
