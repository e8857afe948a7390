#!/usr/bin/env bash
# Ctrl+F12 to file closed in the window program, against `lentevisor-cli
# convert` writing the same picture in the same format from a PPM in the page
# cache (bench/hotkey_latency.py does the timing, in one process).
#   bench/hotkey-latency.sh [BUILD_DIR] [PRESSES]   (a Release build; default build-release, 25)
# The display is 1920x1080 at 24 bits under openbox, with the desktop
# screenshot of bench/images as its background; the window covers it, so its
# hole is 1912x1017.
# Needs: xvfb openbox imagemagick python3 libxtst6.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
presses=${2:-25}
for exe in src/app/lentevisor src/cli/lentevisor-cli; do
  [ -x "$build/$exe" ] || { echo "no $build/$exe: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
done
if [ "${LV_HOTKEY_BENCH_INNER:-}" != 1 ]; then
  LV_HOTKEY_BENCH_INNER=1 exec "$root/scripts/with-x.sh" --wm --size 1920x1080 -- "$0" "$build" "$presses"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime; mkdir -m 700 "$XDG_RUNTIME_DIR"
# (display sets the background and then reports a failure to open its own window: ignored)
display -window root -resize '1920x1080!' "$root/bench/images/screenshot.png" 2>/dev/null || true
python3 "$root/bench/hotkey_latency.py" "$build/src/app/lentevisor" "$build/src/cli/lentevisor-cli" "$work" "$presses"
