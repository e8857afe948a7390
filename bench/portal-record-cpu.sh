#!/usr/bin/env bash
# `lentevisor-cli-capture record` of 640x480 on a headless GNOME Shell, read
# through the desktop portal's screen cast and PipeWire, where an animation
# (ImageMagick's `animate`, through XWayland) changes the picture 50 times a
# second: the CPU the recorder uses (getrusage of the finished process),
# gnome-shell's and PipeWire's meanwhile (from /proc), and the frames written
# against those due. The monitor is chosen once in GNOME's chooser (answered
# by tests/support/wayland/portal-share.py) by a first short recording; the
# measured one starts from the remembered choice, as a user's second has it.
#   bench/portal-record-cpu.sh [BUILD_DIR] [FPS] [SECONDS]   (a Release build; default build-release, 15, 10)
# Needs: root (GNOME Shell runs as another user), gnome-shell, xdg-desktop-portal-gnome,
# pipewire, xwayland, imagemagick, python3-gi.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
fps=${2:-15}
seconds=${3:-10}
helper=$build/src/cli/lentevisor-cli-capture
[ -x "$helper" ] || { echo "no $helper: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
support=$root/tests/support/wayland
session=$support/gnome-session.sh
work=$(mktemp -d); chmod 755 "$work"
anim=
trap '[ -n "$anim" ] && kill "$anim" 2>/dev/null; bash "$session" stop "$work/s"; rm -rf "$work"' EXIT
bash "$session" start "$work/s"
run() { bash "$session" run "$work/s" "$@"; }
cp "$helper" "$root/bench/images/screenshot.png" "$work/"
mkdir "$work/out"; chown "$(stat -c %U "$work/s/home"):" "$work/out"
# Eight pictures: the screenshot turned a little further each time.
for i in 0 1 2 3 4 5 6 7; do convert "$work/screenshot.png" -resize 1280x800! -modulate 100,100,$((100 + i * 25)) "$work/a$i.png"; done
chmod 644 "$work"/a*.png
# The monitor chosen once, on the bare desktop; the choice kept in the user's state folder.
run "$work/lentevisor-cli-capture" record --rect 100,100,640,480 --duration 1 -o "$work/out/first.gif" &
first=$!
run /usr/bin/python3 "$support/portal-share.py" "$work/out/shared" > /dev/null 2>&1 &
chooser=$!
wait "$first" || { echo "the first recording (the chooser answered) failed" >&2; exit 1; }
touch "$work/out/shared"; wait "$chooser" || true
# The animation only now: the chooser is found on the screen by its colours,
# which the animation's pictures could hold too.
run animate -geometry +0+0 -delay 2 -loop 0 "$work"/a[0-7].png &
anim=$!
for _ in $(seq 100); do run xdotool search --name '^ImageMagick' >/dev/null 2>&1 && break; sleep 0.1; done
pid_of() { pgrep -u "$(stat -c %U "$work/s/home")" -x "$1" | head -n 1; }
run /usr/bin/python3 - "$work" "$fps" "$seconds" "$(pid_of gnome-shell)" "$(pid_of pipewire)" <<'PY'
import os, resource, subprocess, sys, time
work, fps, seconds, shell, pipewire = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
def cpu(pid):  # user + system seconds of a process so far
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
before, start = {p: cpu(p) for p in (shell, pipewire)}, time.perf_counter()
run = subprocess.run([f"{work}/lentevisor-cli-capture", "record", "--rect", "100,100,640,480", "--fps", str(fps),
                      "--duration", str(seconds), "--no-pointer", "-o", f"{work}/out/rec.gif"], capture_output=True, text=True)
wall = time.perf_counter() - start
used = {p: cpu(p) - before[p] for p in (shell, pipewire)}
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
recorder = usage.ru_utime + usage.ru_stime
if run.returncode != 0:
    sys.exit(f"the recording failed: {run.stderr.strip()}")
print(run.stderr.strip() or "no frames skipped")
frames = subprocess.run(["identify", "-format", "%n\n", f"{work}/out/rec.gif"], capture_output=True, text=True).stdout.split()[0]
print(f"{fps} fps for {seconds} s at 640x480: {frames} frames in the GIF ({fps * seconds} due; a frame equal to the one before lengthens it)")
print(f"recorder: {recorder:.2f} s CPU in {wall:.2f} s = {recorder / wall:.2f} core (the portal's set-up included); max RSS {usage.ru_maxrss / 1024:.0f} MiB")
print(f"gnome-shell meanwhile: {used[shell]:.2f} s CPU = {used[shell] / wall:.2f} core; pipewire: {used[pipewire] / wall:.2f} core")
PY
