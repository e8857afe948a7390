#!/usr/bin/env bash
# `lentevisor-cli-capture capture` of a 350x250 rectangle against `grim -g` of
# the same area, whole process against whole process, in alternating rounds
# on a headless sway (at LV_WAYLAND_SCALE, 1 unless set) showing the desktop
# screenshot of bench/images.
#   bench/wlroots-capture-vs-grim.sh [BUILD_DIR] [ROUNDS]   (a Release build; default build-release, 40)
# Prints each one's median and quartiles and the ratio of the medians.
# Needs: root (sway runs as another user), sway, xwayland, grim, python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
rounds=${2:-40}
helper=$build/src/cli/lentevisor-cli-capture
[ -x "$helper" ] || { echo "no $helper: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 1; }
session=$root/tests/support/wayland/sway-session.sh
work=$(mktemp -d); chmod 755 "$work"
trap 'bash "$session" stop "$work/s"; rm -rf "$work"' EXIT
bash "$session" start "$work/s"
cp "$helper" "$root/bench/images/screenshot.png" "$work/"
mkdir "$work/out"; chown "$(stat -c %U "$work/s/home"):" "$work/out"
bash "$session" run "$work/s" swaymsg output HEADLESS-1 bg "$work/screenshot.png" fill >/dev/null
bash "$session" run "$work/s" python3 - "$work" "$rounds" <<'PY'
import statistics, subprocess, sys, time
work, rounds = sys.argv[1], int(sys.argv[2])
commands = {
    "lentevisor": [f"{work}/lentevisor-cli-capture", "capture", "--mode", "rect", "--rect", "400,300,350,250",
                   "--format", "png", "-o", f"{work}/out/ours.png"],
    "grim -g": ["grim", "-g", "400,300 350x250", f"{work}/out/grim.png"],
}
times = {name: [] for name in commands}
for round in range(rounds + 3):  # the first three warm the caches
    for name, command in (commands.items() if round % 2 == 0 else reversed(commands.items())):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        if round >= 3:
            times[name].append((time.perf_counter() - start) * 1e3)
for name, ms in times.items():
    q = statistics.quantiles(ms, n=4)
    print(f"{name:>10}: median {statistics.median(ms):6.1f} ms, quartiles {q[0]:.1f}-{q[2]:.1f} ms ({len(ms)} runs)")
ratio = statistics.median(times["lentevisor"]) / statistics.median(times["grim -g"])
print(f"lentevisor / grim -g: {ratio:.2f}")
PY
