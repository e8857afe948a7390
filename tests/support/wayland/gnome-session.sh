#!/usr/bin/env bash
# A headless GNOME Shell session (mutter on a virtual monitor, with XWayland,
# xdg-desktop-portal with its GNOME and GTK backends, and PipeWire where it is
# installed) in a D-Bus
# session bus of its own, for tests of what the program does on GNOME.
# gnome-shell wants an ordinary user (LV_WAYLAND_USER, made when missing;
# needs root for that).
#
#   gnome-session.sh start DIR   # DIR/env is the file the session's clients source
#   gnome-session.sh stop DIR
#   gnome-session.sh run DIR COMMAND...   # as the session's user, in the session
#
# LV_GNOME_SIZE (default 1280x800) is the virtual monitor, in physical pixels;
# LV_GNOME_SCALE (default 1) its scale, with the layout in logical pixels as
# on a HiDPI desktop with fractional scaling turned on (XWayland's root window
# then has the logical size). LV_ASK_SCREENSHOT=1
# leaves the screenshot permission unset; otherwise it is granted beforehand,
# as a user who answered "Allow" once would have it.
# Exit 77 (a skipped test) when gnome-shell, Xwayland or the portal is not
# installed, or there is no way to become another user.
set -euo pipefail
cmd=$1; dir=$2; shift 2
user=${LV_WAYLAND_USER:-lvdesk}

if [ "$cmd" = stop ]; then
  # mutter holds XWayland's lock files (two displays) in its own name.
  display=$(sed -n "s/.*DISPLAY='\(:[0-9]*\)'.*/\1/p" "$dir/env" 2>/dev/null || true)
  holder=
  [ -n "$display" ] && holder=$(tr -cd '0-9' < "/tmp/.X${display#:}-lock" 2>/dev/null || true)
  for f in "$dir/pid" "$dir/pid-wp"; do
    [ -f "$f" ] && kill -- -"$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
  done
  # Killed, it leaves them behind: once it is gone they go too, so that
  # their display numbers are free again.
  if [ -n "$holder" ]; then
    for _ in $(seq 50); do kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$holder" 2>/dev/null && exit 0
    for lock in /tmp/.X*-lock; do
      [ "$(tr -cd '0-9' < "$lock" 2>/dev/null)" = "$holder" ] || continue
      n=${lock#/tmp/.X}; n=${n%-lock}; rm -f "$lock" "/tmp/.X11-unix/X$n"
    done
  fi
  exit 0
fi
if [ "$cmd" = run ]; then
  exec setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups \
    env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    bash -c '. "$0/env"; cd "$HOME"; exec "$@"' "$dir" "$@"
fi

for p in gnome-shell Xwayland dbus-run-session dbus-daemon gdbus; do
  command -v "$p" >/dev/null || { echo "$p is not installed" >&2; exit 77; }
done
[ -x /usr/libexec/xdg-desktop-portal ] || { echo "xdg-desktop-portal is not installed" >&2; exit 77; }
[ "$(id -u)" = 0 ] || { echo "needs root to run the session as another user" >&2; exit 77; }
id "$user" >/dev/null 2>&1 || useradd -m -s /bin/bash "$user"
# XWayland puts its socket in /tmp/.X11-unix, which must be root's and open
# to all, as systemd-tmpfiles makes it; on a machine that has run no X
# server yet it is missing, and XWayland would make it the user's own.
[ "$(stat -c %u:%a /tmp/.X11-unix 2>/dev/null)" = 0:1777 ] ||
  { mkdir -p /tmp/.X11-unix && chown root:root /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; }
size=${LV_GNOME_SIZE:-1280x800}
rm -rf "$dir"; mkdir -p "$dir/xdg" "$dir/home/.config" "$dir/home/.local/share/dbus-1/services"
chmod 700 "$dir/xdg"
# Without FUSE the document portal cannot start; named as a service that
# fails at once, it does not hold xdg-desktop-portal up for 25 s.
printf '[D-BUS Service]\nName=org.freedesktop.portal.Documents\nExec=/bin/false\n' \
  > "$dir/home/.local/share/dbus-1/services/org.freedesktop.portal.Documents.service"

cat > "$dir/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
dir=$1 size=$2 ask=$3
export HOME=$dir/home XDG_RUNTIME_DIR=$dir/xdg XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome WAYLAND_DISPLAY=wayland-lv
unset DISPLAY
# No screen lock, animation or notification banner over the screen in a test session.
gsettings set org.gnome.desktop.interface enable-animations false 2>/dev/null
gsettings set org.gnome.desktop.screensaver lock-enabled false 2>/dev/null
gsettings set org.gnome.desktop.session idle-delay 0 2>/dev/null
gsettings set org.gnome.desktop.notifications show-banners false 2>/dev/null
[ -f "$dir/before-shell.sh" ] && . "$dir/before-shell.sh"
if [ -f "$dir/system-bus.conf" ]; then
  dbus-daemon --config-file="$dir/system-bus.conf" --nofork --nopidfile > "$dir/system-bus.log" 2>&1 &
  for _ in $(seq 50); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.1; done
fi
# PipeWire carries screen casts; screenshots do without it.
if command -v pipewire >/dev/null; then
  pipewire > "$dir/pipewire.log" 2>&1 &
  for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
fi
gnome-shell --headless --wayland --wayland-display "$WAYLAND_DISPLAY" --virtual-monitor "$size" > "$dir/shell.log" 2>&1 &
shell=$!
for _ in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
display=
for _ in $(seq 300); do
  display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$dir/shell.log" | head -1)
  [ -n "$display" ] && break
  sleep 0.1
done
export DISPLAY=$display
# mutter's XWayland takes only clients with the cookie it wrote, and mutter
# names the display before it writes the cookie: wait for the file, filled.
XAUTHORITY=
for _ in $(seq 300); do
  XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
  [ -s "$XAUTHORITY" ] && break
  sleep 0.1
done
export XAUTHORITY
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
  XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_DATA_HOME
/usr/libexec/xdg-desktop-portal > "$dir/xdp.log" 2>&1 &
{
  echo "export HOME='$HOME' XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' XDG_CONFIG_HOME='$XDG_CONFIG_HOME' XDG_DATA_HOME='$XDG_DATA_HOME'"
  echo "export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome"
  echo "export WAYLAND_DISPLAY='$WAYLAND_DISPLAY' DISPLAY='$DISPLAY' XAUTHORITY='$XAUTHORITY'"
  echo "export DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS'"
} > "$dir/env.tmp"
gdbus wait --session --timeout 30 org.freedesktop.portal.Desktop
# The first non-interactive screenshot of a program outside a sandbox asks
# the user ("Allow Applications to Take Screenshots?"); a session that stands
# for a user who allowed it once has the answer in the permission store.
[ "$ask" = 1 ] || gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
  --object-path /org/freedesktop/impl/portal/PermissionStore \
  --method org.freedesktop.impl.portal.PermissionStore.SetPermission screenshot true screenshot '' "['yes']" > /dev/null
mv "$dir/env.tmp" "$dir/env"
wait $shell
echo "gnome-shell ended: $?" >> "$dir/shell.log"
INNER
chmod +x "$dir/inner.sh"
scale=${LV_GNOME_SCALE:-1}
if [ "$scale" != 1 ]; then
  # The virtual monitor as mutter names it; the layout in logical pixels.
  cat > "$dir/home/.config/monitors.xml" <<XML
<monitors version="2">
  <configuration>
    <layoutmode>logical</layoutmode>
    <logicalmonitor>
      <x>0</x><y>0</y><scale>$scale</scale><primary>yes</primary>
      <monitor>
        <monitorspec><connector>Meta-0</connector><vendor>MetaVendor</vendor><product>MetaVirtualMonitor</product><serial>0x00</serial></monitorspec>
        <mode><width>${size%x*}</width><height>${size#*x}</height><rate>60.000</rate></mode>
      </monitor>
    </logicalmonitor>
  </configuration>
</monitors>
XML
  echo "gsettings set org.gnome.mutter experimental-features \"['scale-monitor-framebuffer']\"" > "$dir/before-shell.sh"
fi
chown -R "$user:" "$dir"

# gnome-shell needs a system bus and takes /run/systemd/seats as the sign that
# logind is there. Where there is no system bus (a container), the session
# gets a mount namespace of its own in which /run/systemd is hidden and
# /run/dbus holds an empty system bus of the user's.
hide=()
if [ ! -S /run/dbus/system_bus_socket ]; then
  cat > "$dir/system-bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  # A chroot (whose root is no mount point) or a container without the
  # right to mount gives no mount namespace of our own: no session here.
  unshare -m --propagation private true 2>/dev/null ||
    { echo "cannot make a mount namespace for the session here (a chroot, or no right to mount)" >&2; exit 77; }
  uid=$(id -u "$user")
  hide=(unshare -m --propagation private sh -c "mount -t tmpfs -o size=64k none /run/systemd 2>/dev/null; \
    mkdir -p /run/dbus && mount -t tmpfs -o size=64k,uid=$uid none /run/dbus && exec \"\$@\"" sh)
fi
setsid "${hide[@]}" setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups \
  env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" \
  dbus-run-session -- "$dir/inner.sh" "$dir" "$size" "${LV_ASK_SCREENSHOT:-0}" > "$dir/session.log" 2>&1 < /dev/null &
echo $! > "$dir/pid"
# A test killed on its timeout runs no clean-up of its own: this session
# goes once the script that started it has gone, rather than stay and take
# the next test's displays and sockets. Stopped (or started anew in the same
# folder) meanwhile, it is no longer this watch's to stop.
setsid bash -c 'mine() { [ "$(cat "$2/pid" 2>/dev/null)" = "$3" ]; }
  while kill -0 "$1" 2>/dev/null && mine "$@"; do sleep 1; done
  mine "$@" && bash "$4" stop "$2"' watch "$PPID" "$dir" "$(cat "$dir/pid")" "$0" < /dev/null > /dev/null 2>&1 &
for _ in $(seq 600); do [ -f "$dir/env" ] && break; sleep 0.1; done
if [ ! -f "$dir/env" ]; then
  echo "GNOME Shell did not come up:" >&2; tail -n 20 "$dir"/*.log >&2
  exit 1
fi
# WirePlumber (PipeWire's session manager) quits inside the session's mount
# namespace (its logind monitor finds no seats): it runs outside it, as the
# same user, on the same buses.
command -v wireplumber >/dev/null || exit 0
setsid setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups \
  env -i PATH=/usr/bin:/bin bash -c '. "$0/env"; exec wireplumber' "$dir" > "$dir/wireplumber.log" 2>&1 < /dev/null &
echo $! > "$dir/pid-wp"
