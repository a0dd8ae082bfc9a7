#!/usr/bin/python3
# Icon, cursor and animated-cursor files as other programs make them, for the tests that hold
# every reader of the program against one another: Pillow's icon writer (PNG entries up to 256
# pixels), icotool (1, 4, 8, 24 and 32-bit bitmaps, a raw PNG of 256 pixels, cursors),
# ImageMagick (a 256-pixel PNG beside 32-bit bitmaps) and an animated cursor of icotool's cursors
# put together here with a sequence. Usage: make_varied_icons.py FOLDER
import os
import struct
import subprocess
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def at(name):
    return os.path.join(out, name)


def gradient(n):
    im = Image.new('RGBA', (n, n))
    px = im.load()
    for y in range(n):
        for x in range(n):
            clear = x < n // 4 and y < n // 4
            px[x, y] = ((x * 255) // max(n - 1, 1), (y * 255) // max(n - 1, 1), 128, 0 if clear else 255)
    return im


def paletted(n, colours):
    im = Image.new('P', (n, n))
    # Two colours are black and white: a 1-bit icon shows those whatever its colour table says.
    table = [(0, 0, 0), (255, 255, 255)] if colours == 2 else \
        [((i * 37) % 256, (i * 91) % 256, (i * 53) % 256) for i in range(colours)]
    im.putpalette(sum((list(c) for c in table), []))
    px = im.load()
    for y in range(n):
        for x in range(n):
            px[x, y] = (x * 7 + y * 3) % colours
    return im


src = at('src')
os.makedirs(src, exist_ok=True)
for n in (16, 32, 48, 256):
    gradient(n).save(os.path.join(src, 'p%d.png' % n))
for n, colours, name in ((32, 2, 'pal1'), (16, 16, 'pal4'), (32, 256, 'pal8')):
    paletted(n, colours).save(os.path.join(src, name + '.png'))
rgb = Image.new('RGB', (24, 24))
for y in range(24):
    for x in range(24):
        rgb.putpixel((x, y), (x * 10, y * 10, 50))
rgb.save(os.path.join(src, 'rgb24.png'))


def s(name):
    return os.path.join(src, name)


gradient(256).save(at('pillow.ico'), sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])
subprocess.run(['/usr/bin/icotool', '-c', '-o', at('icotool.ico'), s('pal1.png'), s('pal4.png'), s('pal8.png'),
                s('rgb24.png'), s('p32.png'), s('p48.png'), '-r', s('p256.png')], check=True)
subprocess.run(['/usr/bin/icotool', '-c', '--cursor', '-X', '3', '-Y', '4', '-o', at('icotool.cur'), s('p32.png'),
                s('p16.png')], check=True)
subprocess.run(['/usr/bin/convert', s('p256.png'), '-define', 'icon:auto-resize=256,48,32,16', at('magick.ico')],
               check=True)

# Two one-image cursors of icotool as the frames, shown over three steps.
frames = []
for name, png in (('f0.cur', 'p32.png'), ('f1.cur', 'pal8.png')):
    subprocess.run(['/usr/bin/icotool', '-c', '--cursor', '-X', '5', '-Y', '6', '-o', s(name), s(png)], check=True)
    with open(s(name), 'rb') as f:
        frames.append(f.read())


def chunk(cid, data):
    return cid + struct.pack('<I', len(data)) + data + (b'\0' if len(data) & 1 else b'')


sequence = [0, 1, 0]
body = b'ACON'
body += chunk(b'anih', struct.pack('<9I', 36, len(frames), len(sequence), 0, 0, 0, 0, 8, 3))
body += chunk(b'rate', struct.pack('<3I', 5, 6, 7))
body += chunk(b'seq ', struct.pack('<3I', *sequence))
body += chunk(b'LIST', b'fram' + b''.join(chunk(b'icon', f) for f in frames))
with open(at('other.ani'), 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', len(body)) + body)

# gdk-pixbuf's icon writer: a 32-bit icon, and a cursor with its hotspot.
import gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf

GdkPixbuf.Pixbuf.new_from_file(s('p32.png')).savev(at('pixbuf.ico'), 'ico', ['depth'], ['32'])
GdkPixbuf.Pixbuf.new_from_file(s('p16.png')).savev(at('pixbuf.cur'), 'ico', ['depth', 'x_hot', 'y_hot'],
                                                     ['32', '2', '7'])
