#!/usr/bin/python3
"""Answers GNOME's screen-share chooser as a user would: clicks the first
monitor in it, then "Share" (or only "Cancel"), once a second, until the
file STOP exists.
usage: portal-share.py STOP [share|cancel|gone]
With "gone" it only waits, up to STOP's existence or 60 s, until no chooser
is on the screen, and exits 0 then, 1 if one stays.
The chooser is found in the portal's screenshots by its greyed-out "Share"
button (GNOME Shell's overview is left first); the pointer moves only once it
is shown. The pointer is moved
through mutter's RemoteDesktop, placed by a cast of the monitor of its own."""
import os
import re
import subprocess
import sys
import time

from gi.repository import Gio, GLib

stop = sys.argv[1]
answer = sys.argv[2] if len(sys.argv) > 2 else 'share'
RD, SC = 'org.gnome.Mutter.RemoteDesktop', 'org.gnome.Mutter.ScreenCast'
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(dest, path, iface, method, args=None, rtype=None):
    return bus.call_sync(dest, path, iface, method, args, GLib.VariantType(rtype) if rtype else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


rd = call(RD, '/org/gnome/Mutter/RemoteDesktop', RD, 'CreateSession', None, '(o)').unpack()[0]
sid = bus.call_sync(RD, rd, 'org.freedesktop.DBus.Properties', 'Get', GLib.Variant('(ss)', (RD + '.Session', 'SessionId')),
                    GLib.VariantType('(v)'), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
sc = call(SC, '/org/gnome/Mutter/ScreenCast', SC, 'CreateSession',
          GLib.Variant('(a{sv})', ({'remote-desktop-session-id': GLib.Variant('s', sid)},)), '(o)').unpack()[0]
stream = call(SC, sc, SC + '.Session', 'RecordMonitor', GLib.Variant('(sa{sv})', ('', {})), '(o)').unpack()[0]
call(RD, rd, RD + '.Session', 'Start')
time.sleep(0.3)


def click(x, y):
    call(RD, rd, RD + '.Session', 'NotifyPointerMotionAbsolute', GLib.Variant('(sdd)', (stream, float(x), float(y))))
    time.sleep(0.1)
    for pressed in (True, False):
        call(RD, rd, RD + '.Session', 'NotifyPointerButton', GLib.Variant('(ib)', (0x110, pressed)))  # BTN_LEFT
        time.sleep(0.05)


here = os.path.dirname(os.path.abspath(__file__))
shot = os.path.join(os.environ.get('XDG_RUNTIME_DIR', '/tmp'), 'portal-share-%d.png' % os.getpid())


def chooser():
    """Where the chooser's "Share" button is, still greyed out (no monitor
    chosen yet), in a screenshot from the portal; None when it is not shown.
    The window manager places the chooser where it finds room."""
    if subprocess.run([sys.executable, os.path.join(here, 'portal-shot.py'), shot],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=90).returncode != 0:
        return None
    box = subprocess.run(['convert', shot, '-alpha', 'off', '-fill', 'black', '+opaque', 'srgb(144,183,231)',
                          '-bordercolor', 'black', '-border', '1', '-format', '%@', 'info:'],
                         capture_output=True, text=True).stdout
    os.remove(shot)
    m = re.match(r'(\d+)x(\d+)\+(\d+)\+(\d+)$', box.strip())
    if not m or not (40 < int(m[1]) < 200 and 20 < int(m[2]) < 80):
        print('no chooser in the screenshot (the greyed-out button\'s box: %r)' % box.strip(), file=sys.stderr, flush=True)
        return None
    w, h, x, y = (int(v) for v in m.groups())
    return x - 1 + w // 2, y - 1 + h // 2


if answer == 'gone':
    deadline = time.monotonic() + 60
    while not os.path.exists(stop) and time.monotonic() < deadline:
        if chooser() is None:
            sys.exit(0)
        time.sleep(0.5)
    sys.exit(1)

deadline = time.monotonic() + 120
while not os.path.exists(stop) and time.monotonic() < deadline:
    # GNOME Shell may show its overview (at start, or as a window comes),
    # where the chooser is drawn small: it is left first.
    call('org.gnome.Shell', '/org/gnome/Shell', 'org.freedesktop.DBus.Properties', 'Set',
         GLib.Variant('(ssv)', ('org.gnome.Shell', 'OverviewActive', GLib.Variant('b', False))))
    time.sleep(0.3)
    share = chooser()
    if share is None:
        time.sleep(0.5)
        continue
    sx, sy = share
    print('the chooser\'s Share button at %d,%d: answering %s' % (sx, sy, answer), file=sys.stderr, flush=True)
    if answer == 'cancel':
        click(sx - 422, sy)
    else:
        click(sx - 212, sy + 153)  # the first monitor's row
        time.sleep(0.3)
        click(sx, sy)
    time.sleep(1)
call(RD, rd, RD + '.Session', 'Stop')
