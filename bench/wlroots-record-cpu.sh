#!/usr/bin/env bash
# `lentevisor-cli-capture record` of 640x480 on a headless sway (at
# LV_WAYLAND_SCALE, 1 unless set) where an animation (ImageMagick's
# `animate`, through XWayland) changes the picture 50 times a second:
# the CPU it uses (getrusage of the finished process, and sway's own from
# /proc), the frames written against those due, and the frames it skipped.
#   bench/wlroots-record-cpu.sh [BUILD_DIR] [FPS] [SECONDS]   (a Release build; default build-release, 15, 10)
# Needs: root (sway runs as another user), sway, xwayland, imagemagick, python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
fps=${2:-15}
seconds=${3:-10}
helper=$build/src/cli/lentevisor-cli-capture
[ -x "$helper" ] || { echo "no $helper: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
session=$root/tests/support/wayland/sway-session.sh
work=$(mktemp -d); chmod 755 "$work"
anim=
trap '[ -n "$anim" ] && kill "$anim" 2>/dev/null; bash "$session" stop "$work/s"; rm -rf "$work"' EXIT
bash "$session" start "$work/s"
cp "$helper" "$root/bench/images/screenshot.png" "$work/"
mkdir "$work/out"; chown "$(stat -c %U "$work/s/home"):" "$work/out"
bash "$session" run "$work/s" swaymsg output HEADLESS-1 bg "$work/screenshot.png" fill >/dev/null
# Eight pictures: the screenshot turned a little further each time.
for i in 0 1 2 3 4 5 6 7; do convert "$work/screenshot.png" -resize 1280x800! -modulate 100,100,$((100 + i * 25)) "$work/a$i.png"; done
chmod 644 "$work"/a*.png
bash "$session" run "$work/s" animate -delay 2 -loop 0 "$work"/a[0-7].png &
anim=$!
# Under way once the window shows: sway's tree then holds it.
for _ in $(seq 100); do
  bash "$session" run "$work/s" swaymsg -t get_tree | grep -qi '"class": "animate' && break
  sleep 0.1
done
sway_pid=$(cat "$work/s/pid") # setpriv and env exec: the pid is sway's
bash "$session" run "$work/s" python3 - "$work" "$fps" "$seconds" "$sway_pid" <<'PY'
import os, resource, subprocess, sys, time
work, fps, seconds, sway = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
def sway_cpu():  # user + system seconds of sway so far
    fields = open(f"/proc/{sway}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
before, start = sway_cpu(), time.perf_counter()
run = subprocess.run([f"{work}/lentevisor-cli-capture", "record", "--rect", "100,100,640,480", "--fps", str(fps),
                      "--duration", str(seconds), "-o", f"{work}/out/rec.gif"], capture_output=True, text=True)
wall, sway_used = time.perf_counter() - start, sway_cpu() - before
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = usage.ru_utime + usage.ru_stime
print(run.stderr.strip() or "no frames skipped")
frames = subprocess.run(["identify", "-format", "%n\n", f"{work}/out/rec.gif"], capture_output=True, text=True).stdout.split()[0]
print(f"{fps} fps for {seconds} s at 640x480: {frames} frames in the GIF ({fps * seconds} due; a frame equal to the one before lengthens it)")
print(f"recorder: {cpu:.2f} s CPU in {wall:.2f} s = {cpu / wall:.2f} core; max RSS {usage.ru_maxrss / 1024:.0f} MiB")
print(f"sway meanwhile: {sway_used:.2f} s CPU = {sway_used / wall:.2f} core")
PY
