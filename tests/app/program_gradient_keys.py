#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon of one colour;
the user clicks the first stop of the fill panel's gradient strip and presses the keypad's plus
and Delete there. A stop comes half-way along the strip and goes again, and the image is neither
zoomed nor cleared. A key the strip leaves (the keypad's minus) still zooms out from the panel,
and the panel keeps the keyboard. Run under xvfb-run; argument: the program."""

import io
import os
import subprocess
import sys
import time

from PIL import Image

from xprogram import (CANVAS_AT, CANVAS_LESS, close_window, drag_panel, focused, geometry, new_home, started,
                      wait_for, window_named, xdotool)

BACKGROUND = (250, 240, 10, 255)
# The gradient strip in the fill panel, in pixels from the panel's top-left corner.
BAR_AT = (33, 57)
BAR_SIZE = (300, 22)
MARKER = 12


def grab(region):
    x, y, width, height = region
    shot = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "png:-"],
                          check=True, capture_output=True).stdout
    with Image.open(io.BytesIO(shot)) as image:
        return image.convert("RGB")


def differ(a, b):
    """Whether two pictures of one place differ by more than the rounding of a gradient."""
    return sum(1 for p, q in zip(a.getdata(), b.getdata()) if max(abs(c - d) for c, d in zip(p, q)) > 24) > 10


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        fixture = os.path.join(home, "plain.ico")
        Image.new("RGBA", (32, 32), BACKGROUND).save(fixture, format="ICO", sizes=[(32, 32)])

        with started([program, fixture], home, env, "plain.ico") as (app, main_window):
            fill_panel = wait_for("the fill panel", window_named("Fill properties"))
            drag_panel(fill_panel, (700, 700))
            mx, my, mw, mh = geometry(main_window)
            canvas = (mx + CANVAS_AT[0], my + CANVAS_AT[1], mw - CANVAS_LESS[0], mh - CANVAS_LESS[1])
            fx, fy, _, _ = geometry(fill_panel)
            bx, by = fx + BAR_AT[0], fy + BAR_AT[1]
            # Where a stop half-way along shows, clear of the stops at both ends.
            middle = (bx + BAR_SIZE[0] // 3, by, BAR_SIZE[0] // 3, BAR_SIZE[1])

            # The first stop, under the pointer, is chosen by the click; the strip takes the keyboard.
            xdotool("mousemove", bx + MARKER // 2, by + BAR_SIZE[1] // 2)
            time.sleep(0.2)
            xdotool("click", 1)
            wait_for("the fill panel to take the keyboard", focused(fill_panel))
            time.sleep(0.3)
            image = grab(canvas)
            strip = grab(middle)

            xdotool("key", "KP_Add")
            wait_for("a stop half-way along the strip", lambda: differ(grab(middle), strip))
            xdotool("key", "Delete")
            wait_for("the stop half-way to go", lambda: not differ(grab(middle), strip))
            # Two stops are the least: this Delete does nothing at all.
            xdotool("key", "Delete")
            time.sleep(0.5)
            if differ(grab(canvas), image):
                sys.exit("the canvas changed: the strip's keys reached the image (zoomed or cleared it)")

            xdotool("key", "KP_Subtract")
            wait_for("the canvas zoomed out", lambda: differ(grab(canvas), image))
            time.sleep(0.5)
            if not focused(fill_panel)():
                sys.exit("the keypad's minus from the fill panel took the keyboard to the main window")
            close_window(app, main_window)
    print("the strip's keys stayed with the strip; the keypad's minus zoomed out from the panel, which kept the keyboard")


if __name__ == "__main__":
    main()
