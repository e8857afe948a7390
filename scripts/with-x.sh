#!/usr/bin/env bash
# with-x.sh [--wm] [--depth N] [--size WxH] [--monitors WxH+X+Y,...] [--no-shm] -- COMMAND...
# Runs COMMAND on a private Xvfb display (and openbox with --wm), then stops
# everything it started. The exit status is COMMAND's.
# --no-shm starts the server without the MIT-SHM extension, as a server that
# cannot share memory with its clients is.
# --monitors splits the screen (--size) into RandR monitors; the first one is
# the primary. Xvfb keeps a screen-wide monitor of its own beside them.
# COMMAND finds the server's process id in XVFB_PID, to take the server away
# from under a program.
set -u
wm=0; depth=24; size=1280x1024; monitors=""; extensions=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm=1; shift ;;
    --depth) depth=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --monitors) monitors=$2; shift 2 ;;
    --no-shm) extensions+=(-extension MIT-SHM); shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
# Xvfb picks a free display number itself and writes it to fd 3 once it
# accepts clients: two runs started at the same moment never share a server.
dispfile=$(mktemp)
# -noreset: by default the server resets whenever its last client leaves; a
# client that connects in that moment is dropped ("Can't open display"), as
# when a script runs xsetroot and then starts a window, and the reset would
# forget the monitors set below.
Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset "${extensions[@]}" 3>"$dispfile" >/dev/null 2>&1 &
xpid=$!
disp=""
for _ in $(seq 200); do disp=$(head -n1 "$dispfile"); [ -n "$disp" ] && break; sleep 0.05; done
rm -f "$dispfile"
[ -n "$disp" ] || { echo "with-x.sh: Xvfb did not start" >&2; kill "$xpid" 2>/dev/null; exit 1; }
export DISPLAY=":$disp"
export XVFB_PID=$xpid
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
if [ -n "$monitors" ]; then
  n=0
  IFS=, read -ra geoms <<<"$monitors"
  for g in "${geoms[@]}"; do
    w=${g%%x*}; rest=${g#*x}; h=${rest%%+*}; at=${rest#"$h"}
    name="monitor$n"; [ "$n" = 0 ] && name="*$name"
    # The size in millimetres as a 96 dpi screen has it.
    if ! xrandr --setmonitor "$name" "$w/$(( w * 254 / 960 ))x$h/$(( h * 254 / 960 ))$at" none; then
      echo "with-x.sh: cannot set monitor $g" >&2; kill "$xpid"; exit 1
    fi
    n=$((n + 1))
  done
fi
wmpid=""
if [ "$wm" = 1 ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wmpid=$!
  # openbox publishes _NET_SUPPORTING_WM_CHECK before it is ready; _NET_SUPPORTED comes later.
  # On a busy machine that can take several seconds, so wait by the clock, and
  # refuse to run COMMAND under a window manager that never became ready.
  ready=0
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$wmpid" 2>/dev/null; do
    if xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; then ready=1; break; fi
    sleep 0.05
  done
  if [ "$ready" != 1 ]; then
    echo "with-x.sh: openbox did not become ready on $DISPLAY" >&2
    kill "$wmpid" "$xpid" 2>/dev/null
    wait 2>/dev/null
    exit 1
  fi
fi
"$@"
rc=$?
[ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
kill "$xpid" 2>/dev/null
wait 2>/dev/null
exit $rc
