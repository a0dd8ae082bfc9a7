#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an animated cursor, the
user starts its preview, and once the preview has moved past the first frame chooses New icon;
the window goes on answering and the program ends well. Run under xvfb-run; argument: the
program."""

import io
import os
import struct
import sys

from PIL import Image

from xprogram import click_in, close_window, geometry, new_home, poll, shown_colour, started, wait_for, \
    window_named

# The preview control's and the New icon button's centres, from the window's bottom-right and
# top-left corners.
PREVIEW_FROM_BOTTOM_RIGHT = (-53, -100)
NEW_ICON = (17, 61)
FRAME_COLOURS = [(220, 30, 30), (30, 200, 30), (30, 30, 220)]


def chunk(name, data):
    return name + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def write_animation(path, rates):
    """An animated cursor of one 32 x 32 frame per colour, shown for these rates (jiffies)."""
    frames = b""
    for colour in FRAME_COLOURS:
        stream = io.BytesIO()
        Image.new("RGBA", (32, 32), colour + (255,)).save(stream, format="ICO", sizes=[(32, 32)])
        frames += chunk(b"icon", stream.getvalue())
    count = len(FRAME_COLOURS)
    header = struct.pack("<9I", 36, count, count, 0, 0, 0, 0, 10, 1)
    body = b"ACON" + chunk(b"anih", header) + chunk(b"rate", struct.pack(f"<{count}I", *rates)) \
        + chunk(b"LIST", b"fram" + frames)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        path = os.path.join(home, "spin.ani")
        # The first two frames pass at once; the last one stays for ten seconds.
        write_animation(path, [1, 1, 600])
        with started([program, path], home, env, "spin.ani") as (app, window):
            x, y, width, height = geometry(window)
            preview = (width + PREVIEW_FROM_BOTTOM_RIGHT[0], height + PREVIEW_FROM_BOTTOM_RIGHT[1])
            click_in(window, preview)
            on_screen = (x + preview[0], y + preview[1])
            last = FRAME_COLOURS[-1]
            wait_for("the preview's last frame", lambda: shown_colour(on_screen) == last)

            click_in(window, NEW_ICON)
            wait_for("the new icon's caption", window_named("new.ico"))
            if poll(lambda: app.poll() is not None, 1):
                sys.exit(f"the program ended with {app.returncode} after New icon")
            # The caption may reach the screen before the preview's repaint: waited for, not looked
            # at once. A preview still running keeps showing the animation's frames.
            wait_for("the preview to show no frame of the closed animation",
                     lambda: shown_colour(on_screen) not in FRAME_COLOURS)
            close_window(app, window)
    print("the preview stopped with New icon and the window answered")


if __name__ == "__main__":
    main()
