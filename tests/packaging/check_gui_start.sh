#!/usr/bin/env bash
# check_gui_start.sh BUILD_DIR WITH_X
# Installs the build into a scratch prefix and starts the installed window
# program on a private X display with a window manager, with HOME and the
# config folder in scratch space: its window must appear. The program is then
# closed the way a user would, and killed only if it does not go.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

if [ "${1:-}" = --inner ]; then
  prefix=$2; home=$3
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
  mkdir -p "$XDG_CONFIG_HOME"
  # Start from outside the source and build trees: nothing may be found by accident.
  cd "$home"
  "$prefix/bin/lentevisor" >"$home/stdout.log" 2>"$home/stderr.log" &
  pid=$!
  win=""
  for _ in $(seq 150); do   # up to 30 s
    win=$(xdotool search --onlyvisible --name '^Lentevisor' 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    if kill -0 "$pid" 2>/dev/null; then
      fail "no Lentevisor window within 30 s"
    else
      wait "$pid"; fail "the installed lentevisor exited ($?) before showing a window"
    fi
    sed 's/^/  stderr: /' "$home/stderr.log" >&2
  fi
  # Close like a user: Alt+F4 on whatever is in front (a first-run help box
  # first, then the main window), a few times; SIGTERM and SIGKILL as last resorts.
  for _ in $(seq 10); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool key --clearmodifiers alt+F4 2>/dev/null
    for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "note: lentevisor did not close on Alt+F4; terminating it" >&2
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  finish
fi

build=$1; with_x=$2
make_scratch
prefix=$scratch/prefix
mkdir -p "$scratch/home"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
  || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; finish; }
[ -x "$prefix/bin/lentevisor" ] || { fail "bin/lentevisor not installed"; finish; }
bash "$with_x" --wm -- bash "$here/check_gui_start.sh" --inner "$prefix" "$scratch/home"
