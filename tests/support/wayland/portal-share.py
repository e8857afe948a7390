#!/usr/bin/python3
"""Answers GNOME's screen-share chooser as a user would: clicks the first
monitor in it, then "Share" (or only "Cancel"), once a second, until the
file STOP exists.
usage: portal-share.py STOP [share|cancel]
The chooser is centred on a 1280x800 monitor at scale 1; clicks that come
while it is not shown land on the empty desktop. The pointer is moved
through mutter's RemoteDesktop, placed by a cast of the monitor of its own."""
import os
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


# The chooser (520x300, centred): the first monitor's row, and its header
# bar's "Share" and "Cancel" buttons.
cx, cy = 640, 400
deadline = time.monotonic() + 120
while not os.path.exists(stop) and time.monotonic() < deadline:
    if answer == 'cancel':
        click(cx - 210, cy - 112)
    else:
        click(cx, cy + 41)
        time.sleep(0.3)
        click(cx + 212, cy - 112)
    time.sleep(1)
call(RD, rd, RD + '.Session', 'Stop')
