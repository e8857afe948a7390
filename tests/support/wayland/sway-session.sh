#!/usr/bin/env bash
# A headless sway session with XWayland, for tests of what the program does on
# a Wayland desktop. sway refuses to run as root: the session belongs to an
# ordinary user (LV_WAYLAND_USER, made when missing; needs root for that).
#
#   sway-session.sh start DIR   # prints nothing; DIR/env is the file to source
#   sway-session.sh stop DIR
#   sway-session.sh run DIR COMMAND...   # as the session's user, in the session
#
# Exit 77 (a skipped test) when sway or Xwayland is not installed or there is
# no way to become another user.
set -euo pipefail
cmd=$1; dir=$2; shift 2
user=${LV_WAYLAND_USER:-lvdesk}

if [ "$cmd" = stop ]; then
  [ -f "$dir/pid" ] && kill -- -"$(cat "$dir/pid")" 2>/dev/null || true
  rm -f "$dir/pid"
  exit 0
fi
if [ "$cmd" = run ]; then
  # shellcheck disable=SC1091
  exec setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups \
    env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$dir/home" \
    XDG_RUNTIME_DIR="$dir/xdg" $(cat "$dir/env") \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
fi

command -v sway >/dev/null && command -v Xwayland >/dev/null || { echo "sway or Xwayland missing" >&2; exit 77; }
[ "$(id -u)" = 0 ] || { echo "needs root to run the session as another user" >&2; exit 77; }
id "$user" >/dev/null 2>&1 || useradd -m -s /bin/bash "$user"
# XWayland puts its socket in /tmp/.X11-unix, which must be root's and open
# to all, as systemd-tmpfiles makes it; on a machine that has run no X
# server yet it is missing, and XWayland would make it the user's own.
[ "$(stat -c %u:%a /tmp/.X11-unix 2>/dev/null)" = 0:1777 ] ||
  { mkdir -p /tmp/.X11-unix && chown root:root /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; }
# sway keeps its buffers in POSIX shared memory: without a /dev/shm the user
# may write to (a chroot that binds /dev without its mounts) it shows nothing.
setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups test -w /dev/shm ||
  { echo "sway cannot allocate its buffers here: /dev/shm is not writable for $user" >&2; exit 77; }
rm -rf "$dir"; mkdir -p "$dir/xdg" "$dir/home"
chmod 700 "$dir/xdg"
cat > "$dir/config" <<CONFIG
xwayland force
output HEADLESS-1 mode 1280x800 position 0 0 scale ${LV_WAYLAND_SCALE:-1}
output HEADLESS-1 bg #204060 solid_color
exec env | grep -E '^(WAYLAND_DISPLAY|DISPLAY|SWAYSOCK)=' > $dir/env.tmp && mv $dir/env.tmp $dir/env
CONFIG
chown -R "$user:" "$dir"
setsid setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups \
  env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$dir/home" XDG_RUNTIME_DIR="$dir/xdg" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
  sway -c "$dir/config" > "$dir/sway.log" 2>&1 < /dev/null &
echo $! > "$dir/pid"
# A test killed on its timeout runs no clean-up of its own: this session
# goes once the script that started it has gone, rather than stay and take
# the next test's displays and sockets. Stopped (or started anew in the same
# folder) meanwhile, it is no longer this watch's to stop.
setsid bash -c 'mine() { [ "$(cat "$2/pid" 2>/dev/null)" = "$3" ]; }
  while kill -0 "$1" 2>/dev/null && mine "$@"; do sleep 1; done
  mine "$@" && bash "$4" stop "$2"' watch "$PPID" "$dir" "$(cat "$dir/pid")" "$0" < /dev/null > /dev/null 2>&1 &
# Ready once sway has run its config's exec, and XWayland takes clients.
for _ in $(seq 300); do
  if [ -f "$dir/env" ] && grep -q '^DISPLAY=' "$dir/env"; then
    display=$(sed -n 's/^DISPLAY=//p' "$dir/env")
    [ -S "/tmp/.X11-unix/X${display#:}" ] && exit 0
  fi
  sleep 0.1
done
echo "sway did not come up:" >&2; cat "$dir/sway.log" >&2
exit 1
