#!/usr/bin/python3
"""Presses keys on a GNOME Shell session as its keyboard would, through
mutter's org.gnome.Mutter.RemoteDesktop: gnome-key.py KEY[+KEY...] ...
(e.g. Escape, ctrl+F12). Keys are X keysym names or single characters."""
import sys
import time

from gi.repository import Gio, GLib

KEYSYMS = {'Escape': 0xff1b, 'Return': 0xff0d, 'Tab': 0xff09, 'space': 0x20, 'F11': 0xffc8, 'F12': 0xffc9,
           'ctrl': 0xffe3, 'shift': 0xffe1, 'alt': 0xffe9, 'super': 0xffeb}
RD = 'org.gnome.Mutter.RemoteDesktop'
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, iface, method, args=None, rtype=None):
    return bus.call_sync(RD, path, iface, method, args, GLib.VariantType(rtype) if rtype else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


session = call('/org/gnome/Mutter/RemoteDesktop', RD, 'CreateSession', None, '(o)').unpack()[0]
call(session, RD + '.Session', 'Start')
for chord in sys.argv[1:]:
    keys = [KEYSYMS.get(name) or ord(name) for name in chord.split('+')]
    for key in keys:
        call(session, RD + '.Session', 'NotifyKeyboardKeysym', GLib.Variant('(ub)', (key, True)))
    for key in reversed(keys):
        call(session, RD + '.Session', 'NotifyKeyboardKeysym', GLib.Variant('(ub)', (key, False)))
    time.sleep(0.05)  # a chord at a time, as a hand would
call(session, RD + '.Session', 'Stop')
