#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into the folders beside this script.

Small inputs of each kind a target reads, made here by hand so that every
byte is known: run again after changing it, and check the files in.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(HERE, target, name), 'wb') as f:
        f.write(data)


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, depth, colour, rows, extra=b'', interlace=0):
    """rows: the filtered scan lines, each beginning with its filter byte."""
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, interlace)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + extra
            + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))


def images():
    t = 'image_input'
    write(t, 'p6-2x2.ppm', b'P6\n2 2\n255\n' + bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]))
    write(t, 'p6-16bit.ppm', b'P6 1 2 65535 ' + bytes([0xFF, 0xFF, 0, 0, 0x80, 0, 0, 1, 0x12, 0x34, 0xFF, 0xFE]))
    write(t, 'p6-maxval-1.ppm', b'P6\n# one bit a sample\n3 1\n1\n' + bytes([1, 0, 1, 0, 1, 0, 1, 1, 1]))
    write(t, 'p3-comments.ppm', 'P3\n# a comment\n3 2 # and another\n15\n15 0 0  0 15 0  0 0 15\n7 7 7 0 0 0 15 15 15\n')
    write(t, 'p3-1x1.ppm', 'P3 1 1 255 128 64 32')
    # Filter types 0 to 4, one per row.
    rgb_rows = [bytes([f]) + bytes(range(f * 9, f * 9 + 9)) for f in range(5)]
    write(t, 'rgb-3x5.png', png(3, 5, 8, 2, rgb_rows))
    palette = chunk(b'PLTE', bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])) + chunk(b'tRNS', bytes([0, 128]))
    write(t, 'palette-2bit.png', png(4, 2, 2, 3, [bytes([0, 0b00011011]), bytes([0, 0b11100100])], palette))
    write(t, 'gray-16bit.png', png(2, 2, 16, 0, [bytes([0, 0, 0, 0xFF, 0xFF]), bytes([2, 0x12, 0x34, 0x56, 0x78])]))
    write(t, 'gray-alpha.png', png(2, 1, 8, 4, [bytes([0, 10, 255, 200, 0])], chunk(b'gAMA', struct.pack('>I', 45455))))
    # 2x2 RGBA, interlaced: passes 1 (0,0), 6 (1,0) and 7 (row 1) are the ones with pixels.
    px = [bytes([255, 0, 0, 255]), bytes([0, 255, 0, 128]), bytes([0, 0, 255, 0]), bytes([9, 9, 9, 255])]
    # A large header over a few bytes of pixels: refused without the memory of the whole picture.
    write(t, 'few-pixels-16384.png', png(16384, 16384, 8, 2, [bytes(100)]))
    write(t, 'rgba-interlaced.png', png(2, 2, 8, 6, [b'\0' + px[0], b'\0' + px[1], b'\0' + px[2] + px[3]], interlace=1))


def settings():
    t = 'settings_file'
    write(t, 'lentevisor.ini', '[General]\ncarpetaCapturas=/home/ana/Imágenes/capturas\nHotKey=Ctrl+F12\n'
          'RecordHotKey=Ctrl+Shift+F12\nGrabacionCuadros=15\nGrabacionPuntero=1\nRetardo=0x3\n\n'
          '[Otra]\nk=v\n')
    write(t, 'crlf-bom.ini', '\ufeff; comentario\r\n[ general ]\r\n  HOTKEY = "Alt+Print" \r\nRetardo=-5\r\nFormato')
    write(t, 'unclosed.ini', '[General\nIzquierda=+12\n#Nombres=x\n[Otra]\nNombres=\'%d-%m\'\n[GENERAL]\nk=2')
    # One line after the file's mark, another mark starting the value written
    # back (62 bytes: Formato in [Otra]), which must read back with it.
    write(t, 'mark-in-value.ini', b'\xef\xbb\xbf\xef\xbb\xbf; comen' + b'\x08' * 47 + b'\xa6u')
    write(t, 'kelvin.ini', '[General]\n\u212a=3\nRetardo=99999999999\nNombres=%titulo %n')


def name_pattern():
    t = 'name_pattern'

    def seed(limit, count, msecs, pattern, title):
        return (bytes([limit]) + struct.pack('<i', count) + struct.pack('<q', msecs + (1 << 46))[:6]
                + pattern.encode('utf-8') + b'\xff' + title.encode('utf-8'))

    write(t, 'default', seed(127, 1, 1_700_000_000_000, '%d-%m-%a %h.%m.%s %n', 'Terminal'))
    write(t, 'title-cut', seed(20, 42, 0, '%titulo [%n]', 'Un título muy largo: /etc/passwd * ? "x" <y> |z|'))
    write(t, 'accents', seed(12, -3, -86_400_000, '%titulo', 'Cafe\u0301 \U0001F600\u00e9\u00e9\u00e9 %n %d'))
    write(t, 'controls', seed(255, 2**31 - 1, 253_402_300_799_000, 'a\x00b\x1b[31m\x7f\u0085\u2028%h', 'x\ny'))
    write(t, 'dots', seed(4, 7, 5, '..', '.'))


def cli_options():
    t = 'cli_options'

    def seed(*args):
        return b'\0'.join(a.encode('utf-8') for a in args)

    write(t, 'convert', seed('convert', 'in.ppm', 'out.gif', '--palette', '2', '--depth=16'))
    write(t, 'convert-reduction', seed('convert', '-', '-', '--format', 'gif', '--reduction', 'Optimized',
                                       '--reduction-bits', '5'))
    write(t, 'convert-jpeg', seed('convert', 'a.png', 'b.JPEG', '--quality=100', '--depth', '24'))
    write(t, 'capture', seed('capture', '--mode', 'rect', '--rect', '-10,20,300,200', '--format', 'png',
                             '--pattern', '%titulo %n', '--folder', '/tmp', '--delay', '0.25'))
    write(t, 'capture-output', seed('capture', '-oshot.jpg', '--quality', '5', '--mode=window'))
    write(t, 'capture-clipboard', seed('capture', '--format=clipboard', '--delay', '86400'))
    write(t, 'record', seed('record', '--rect', '0,0,640,480', '--duration', '1.5', '--fps', '50', '--no-pointer',
                            '-o', 'r.gif'))
    write(t, 'record-mode', seed('record', '--mode', 'full', '--duration=3600', '--output=x.gif'))
    # The far edge at the largest int: one more and it is refused.
    write(t, 'rect-edge', seed('record', '--rect=2147483637,-2147483648,10,2147483647', '--duration', '.5', '-o', '-'))
    write(t, 'help', seed('record', '--help'))
    write(t, 'version', seed('--version'))


def hot_key():
    t = 'hot_key'
    for i, text in enumerate(['Ctrl+F12', 'ctrl + shift + f11', 'Print', 'Alt+Meta+Z', 'Ctrl+Alt+F1', 'Shift+Pause',
                              'Ctrl+Shift+Alt+Meta+Scroll Lock', 'Ctrl+,', 'F35', 'Ctrl+F12, Ctrl+F11']):
        write(t, 'key-%02d' % i, text)


def gsettings_list():
    t = 'gsettings_list'
    write(t, 'empty', '@as []\n')
    write(t, 'paths', "['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/', "
          "'/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/lentevisor-capture/']\n")
    write(t, 'escapes', "[ 'it\\'s', \"say \\\"hi\\\"\", 'back\\\\slash' ,'' ]")


if __name__ == '__main__':
    images()
    settings()
    name_pattern()
    cli_options()
    hot_key()
    gsettings_list()
