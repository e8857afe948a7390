#!/usr/bin/python3
"""One non-interactive screenshot through org.freedesktop.portal.Screenshot,
the desktop portal's own picture of the screen, for comparing ours with.

usage: portal-shot.py OUT.png   moves the portal's file onto OUT.png (so it
leaves nothing behind). Exit 0 with a picture, 2 when the portal answers with
a refusal (the response code on stderr), 1 on any other failure."""
import os
import shutil
import sys

from gi.repository import Gio, GLib

out = sys.argv[1]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
token = f'lvtest{os.getpid()}'
# The Request's path is known before the call; listening starts first, so
# that a quick answer is not missed.
sender = bus.get_unique_name()[1:].replace('.', '_')
handle = f'/org/freedesktop/portal/desktop/request/{sender}/{token}'
loop = GLib.MainLoop()
answer = {}


def on_response(_conn, _sender, _path, _iface, _signal, params):
    answer['code'], answer['results'] = params.unpack()
    loop.quit()


bus.signal_subscribe('org.freedesktop.portal.Desktop', 'org.freedesktop.portal.Request', 'Response',
                     handle, None, Gio.DBusSignalFlags.NO_MATCH_RULE, on_response)
bus.call_sync('org.freedesktop.portal.Desktop', '/org/freedesktop/portal/desktop',
              'org.freedesktop.portal.Screenshot', 'Screenshot',
              GLib.Variant('(sa{sv})', ('', {'handle_token': GLib.Variant('s', token),
                                             'interactive': GLib.Variant('b', False)})),
              GLib.VariantType('(o)'), Gio.DBusCallFlags.NONE, 60000, None)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
if 'code' not in answer:
    sys.exit('portal-shot: no answer from the portal within 60 s')
if answer['code'] != 0:
    print(f'portal-shot: response {answer["code"]}', file=sys.stderr)
    sys.exit(2)
uri = answer['results'].get('uri', '')
if not uri.startswith('file://'):
    sys.exit(f'portal-shot: no file in the answer: {answer["results"]}')
shutil.move(Gio.File.new_for_uri(uri).get_path(), out)
