#!/usr/bin/python3
"""Plays an animated cursor with gdk-pixbuf, an independent reader of the format.

Usage: pixbuf_ani_steps.py FILE STEPS

Prints STEPS + 1 steps in the order gdk-pixbuf plays them (the last one is the first again
when the animation has STEPS steps), one line each: the step's delay in milliseconds, its
width and height, and its pixels as RGBA bytes in hexadecimal, rows top-down. Exits with 2,
the loader's message on standard error, when gdk-pixbuf refuses the file.
"""

import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402


def rgba(pixbuf):
    width, height = pixbuf.get_width(), pixbuf.get_height()
    channels, stride = pixbuf.get_n_channels(), pixbuf.get_rowstride()
    data = pixbuf.read_pixel_bytes().get_data()
    out = bytearray()
    for y in range(height):
        row = data[y * stride : y * stride + width * channels]
        for x in range(width):
            pixel = row[x * channels : (x + 1) * channels]
            out += pixel if channels == 4 else pixel + b"\xff"
    return out.hex()


def main(path, steps):
    try:
        animation = GdkPixbuf.PixbufAnimation.new_from_file(path)
    except GLib.Error as error:
        print(error.message, file=sys.stderr)
        return 2
    now = GLib.TimeVal()
    now.tv_sec, now.tv_usec = 1000, 0
    player = animation.get_iter(now)
    elapsed_ms = 0
    for _ in range(steps + 1):
        pixbuf = player.get_pixbuf()
        delay = player.get_delay_time()
        print(delay, pixbuf.get_width(), pixbuf.get_height(), rgba(pixbuf))
        if delay <= 0:
            break
        elapsed_ms += delay
        now.tv_sec, now.tv_usec = 1000 + elapsed_ms // 1000, (elapsed_ms % 1000) * 1000
        player.advance(now)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
