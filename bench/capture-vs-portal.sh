#!/usr/bin/env bash
# On a headless GNOME Shell, `lentevisor-cli capture --rect` of 350x250 (its
# capture helper, which reads the screen through the Screenshot portal)
# against one Screenshot portal call of its own, whole process against whole
# process, in alternating rounds.
#   bench/capture-vs-portal.sh [BUILD_DIR] [ROUNDS]   (a Release build; default build-release, 20)
# The portal's side is tests/support/wayland/portal-shot.py, a Python program:
# the cost of starting Python with GLib's bindings alone is printed too, so
# that the two can be told apart. Needs root (the session runs as another user).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
rounds=${2:-20}
helper=$build/src/cli/lentevisor-cli-capture
[ -x "$helper" ] || { echo "no $helper: build first" >&2; exit 1; }
session=$root/tests/support/wayland/gnome-session.sh
work=$(mktemp -d)
chmod 755 "$work"
trap 'bash "$session" stop "$work/session"; rm -rf "$work"' EXIT
cp "$helper" "$work/"
mkdir "$work/out"
bash "$session" start "$work/session"
chown "$(stat -c %U "$work/session/home"):" "$work/out"
bash "$session" run "$work/session" /usr/bin/python3 - "$rounds" "$work/lentevisor-cli-capture" "$work/out" \
  "$root/tests/support/wayland/portal-shot.py" <<'PY'
import statistics, subprocess, sys, time
rounds, helper, out, shot = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
commands = {
    'lentevisor-cli capture --rect 350x250': [helper, 'capture', '--mode', 'rect', '--rect', '100,100,350,250',
                                              '--format', 'png', '-o', f'{out}/ours.png'],
    'portal-shot.py (one Screenshot call)': ['/usr/bin/python3', shot, f'{out}/portal.png'],
    'python3 with GLib, no call': ['/usr/bin/python3', '-c', 'from gi.repository import Gio, GLib'],
}
times = {name: [] for name in commands}
for name, argv in commands.items():  # once each first: files cached, the portal started
    subprocess.run(argv, check=True)
for _ in range(rounds):
    for name, argv in commands.items():
        t0 = time.monotonic()
        subprocess.run(argv, check=True)
        times[name].append((time.monotonic() - t0) * 1000)
medians = {name: statistics.median(t) for name, t in times.items()}
for name, t in times.items():
    print(f'{name:42s} median {medians[name]:6.0f} ms  min {min(t):6.0f}  max {max(t):6.0f}  ({rounds} rounds)')
ours, portal = medians['lentevisor-cli capture --rect 350x250'], medians['portal-shot.py (one Screenshot call)']
print(f'ours / portal call: {ours / portal:.2f} x (goal: at most 1.2 x)')
PY
