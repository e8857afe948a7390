#!/usr/bin/env bash
# with-x.sh [--wm] [--depth N] [--size WxH] -- COMMAND...
# Runs COMMAND on a private Xvfb display (and openbox with --wm), then stops
# everything it started. The exit status is COMMAND's.
set -u
wm=0; depth=24; size=1280x1024
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm=1; shift ;;
    --depth) depth=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
# Find a free display number.
for n in $(seq 90 400); do
  [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || { disp=$n; break; }
done
Xvfb ":$disp" -screen 0 "${size}x${depth}" -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.05; done
export DISPLAY=":$disp"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
wmpid=""
if [ "$wm" = 1 ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wmpid=$!
  # openbox publishes _NET_SUPPORTING_WM_CHECK before it is ready; _NET_SUPPORTED comes later.
  for _ in $(seq 100); do xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && break; sleep 0.05; done
fi
"$@"
rc=$?
[ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
kill "$xpid" 2>/dev/null
wait 2>/dev/null
exit $rc
