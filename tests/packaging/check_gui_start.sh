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

  # A new account has no pictures folder yet. The installed capture helper,
  # although its folder can be written here (as root can write /usr/libexec),
  # saves into the per-user captures folder, made with its parents.
  [ ! -e "$home/Pictures" ] || fail "scratch home already has a Pictures folder"
  saved=$("$prefix/bin/lentevisor-cli" capture --mode full --format bmp 2>"$home/capture.err"); rc=$?
  if [ $rc -ne 0 ]; then
    fail "installed lentevisor-cli capture exits $rc: $(cat "$home/capture.err")"
  else
    [ "$(dirname "$saved")" = "$home/Pictures/capturas" ] && [ -s "$saved" ] \
      || fail "installed lentevisor-cli capture saved '$saved', not into \$HOME/Pictures/capturas"
  fi
  leftovers=$(find "$prefix" \( -name capturas -o -name Lentevisor.ini \) 2>/dev/null)
  [ -z "$leftovers" ] || fail "the installed capture helper wrote into the install tree: $leftovers"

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
  else
    # Docks and task bars tie the window to its launcher through the WM class.
    wanted=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/io.github.lentevisor.Lentevisor.desktop")
    class=$(xprop -id "$win" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
    [ -n "$wanted" ] && [ "$class" = "$wanted" ] \
      || fail "window class '$class' does not match the desktop entry's StartupWMClass '$wanted'"
    # Task bars and Alt+Tab show the window's own icon: ours, in the small
    # sizes they use, and not blank.
    icons=$(xprop -id "$win" -notype _NET_WM_ICON 2>/dev/null)
    for size in 16 32 48; do
      grep -q "Icon ($size x $size):" <<<"$icons" || fail "the window has no ${size}x${size} icon (_NET_WM_ICON)"
    done
    painted=$(awk '/Icon \(32 x 32\):/{on=1; next} /Icon \(/{on=0} on' <<<"$icons" | tr -d ' \t\n' | wc -c)
    [ "$painted" -gt 100 ] || fail "the window's 32x32 icon is (almost) blank"
  fi
  # Close like a user: Alt+F4 on the window in front, a few times (a first-run
  # help box is modal and has to go first). The window manager decides where
  # the focus goes, so give it to that window first. SIGTERM, which the program
  # also answers by closing normally, and SIGKILL are the last resorts.
  for _ in $(seq 10); do
    kill -0 "$pid" 2>/dev/null || break
    front=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Ayuda rápida$' 2>/dev/null | head -n1)
    [ -n "$front" ] || front=$win
    [ -n "$front" ] && xdotool windowactivate --sync "$front" 2>/dev/null
    xdotool key --clearmodifiers alt+F4 2>/dev/null
    for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "note: lentevisor did not close on Alt+F4 (active window: $(xdotool getactivewindow getwindowname 2>&1)); terminating it" >&2
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { fail "lentevisor did not end on SIGTERM"; kill -KILL "$pid" 2>/dev/null; }
  fi
  wait "$pid" 2>/dev/null
  # An installed copy keeps its settings in the user's config folder, never beside itself.
  [ -e "$prefix/bin/Lentevisor.ini" ] && fail "the installed copy wrote its settings into $prefix/bin"
  [ -f "$XDG_CONFIG_HOME/lentevisor/Lentevisor.ini" ] \
    || fail "no settings file in \$XDG_CONFIG_HOME/lentevisor after closing the installed copy"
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
