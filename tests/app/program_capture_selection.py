#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon, the user selects
part of it with the mouse, takes the pen, and presses the screen-capture button, which switches
the capture on as it goes down: holding it, the user moves the pointer to the screen's corner and
lets go there. The selection is filled with the screen around the pointer in that corner, where
another program (ImageMagick's display) shows a picture: a copy (Ctrl+C, read back by xclip) is
that part of the screen. Once the capture is switched off again, the saved icon is the opened one
outside the selection and opaque inside it.
Run under xvfb-run; argument: the program."""

import contextlib
import io
import os
import sys
import time

from PIL import Image

from program_clipboard import DRAW_MENU, SELECT_TOOL, find_canvas, on_screen
from xprogram import (choose, clipboard_targets, close_window, geometry, make_fixture, new_home, poll, run, running,
                      save_as, started, wait_for, window_named, xdotool)

# The screen-capture button follows the fifteen tool buttons in the tool column: row 7, right.
CAPTURE_BUTTON = (39, 284)
SELECTED = (3, 4, 11, 10)  # image pixels left, top, right, bottom (exclusive): 8 x 6


def select_then_pen(origin, canvas):
    choose(origin, DRAW_MENU, SELECT_TOOL)
    left, top, right, bottom = SELECTED
    xdotool("mousemove", *on_screen(canvas, left, top))
    xdotool("mousedown", 1)
    for step in range(1, 5):
        xdotool("mousemove", *on_screen(canvas, left + step * (right - 1 - left) // 4,
                                        top + step * (bottom - 1 - top) // 4))
        time.sleep(0.05)  # paces the drag: motion events sent at once may reach the canvas as one
    xdotool("mouseup", 1)
    xdotool("key", "--clearmodifiers", "p")


def screen_corner(size):
    """What the screen shows in its bottom-right corner, size pixels large: what a capture around
    a pointer in that corner takes, the capture being kept on the screen."""
    width, height = map(int, xdotool("getdisplaygeometry").split())
    shot = run("import", "-window", "root", "-crop", f"{size[0]}x{size[1]}+{width - size[0]}+{height - size[1]}",
               "png:-")
    with Image.open(io.BytesIO(shot)) as image:
        return (width - 1, height - 1), [(*pixel, 255) for pixel in image.convert("RGB").getdata()]


def picture_for_the_corner(home):
    """A picture of many colours, for another program to show in the screen's corner."""
    picture = Image.new("RGB", (40, 30))
    for x in range(40):
        for y in range(30):
            picture.putpixel((x, y), (x * 6, y * 8, 255 - x * 3))
    path = os.path.join(home, "corner.png")
    picture.save(path)
    return path


def many_coloured_corner(size):
    """The screen's corner, once it shows more than one colour."""
    corner, pixels = screen_corner(size)
    return (corner, pixels) if len(set(pixels)) > 1 else None


def copied_picture():
    if "image/png" not in clipboard_targets():
        return None
    shot = run("xclip", "-selection", "clipboard", "-t", "image/png", "-o")
    with Image.open(io.BytesIO(shot)) as image:
        return image.size, list(image.convert("RGBA").getdata())


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        path = os.path.join(home, "fixture.ico")
        fixture = make_fixture(path, [(32, 32)])
        with contextlib.ExitStack() as stack:
            app, window = stack.enter_context(started([program, path], home, env, "fixture.ico"))
            origin = geometry(window)[:2]
            canvas = wait_for("the icon on the canvas", find_canvas)
            select_then_pen(origin, canvas)

            size = (SELECTED[2] - SELECTED[0], SELECTED[3] - SELECTED[1])
            viewer = stack.enter_context(running(["display", "-geometry", "-0-0", picture_for_the_corner(home)],
                                                 home, env))
            wait_for("the picture in the corner", window_named("corner.png"))
            corner, expected = wait_for("the picture on the screen", lambda: many_coloured_corner(size))
            xdotool("mousemove", origin[0] + CAPTURE_BUTTON[0], origin[1] + CAPTURE_BUTTON[1])
            # Let go far from the button: a button that acted only on its release would not act.
            xdotool("mousedown", 1)
            xdotool("mousemove", *corner)
            xdotool("mouseup", 1)

            # Each copy takes the selection as the capture has filled it so far.
            def captured():
                xdotool("windowfocus", "--sync", window)
                xdotool("key", "--clearmodifiers", "ctrl+c")
                return poll(lambda: copied_picture() == (size, expected), 1)
            if not poll(captured, 20):
                sys.exit(f"the selection holds {copied_picture()}, not the screen's corner {expected}")

            xdotool("mousemove", origin[0] + CAPTURE_BUTTON[0], origin[1] + CAPTURE_BUTTON[1])
            xdotool("click", 1)
            saved_path = os.path.join(home, "captured.ico")
            save_as(window, saved_path)
            with Image.open(saved_path) as icon:
                saved = icon.convert("RGBA")
            left, top, right, bottom = SELECTED
            for y in range(32):
                for x in range(32):
                    inside = left <= x < right and top <= y < bottom
                    got = saved.getpixel((x, y))
                    if inside and got[3] != 255:
                        sys.exit(f"pixel {x},{y} in the selection is {got}, not opaque")
                    if not inside and got != fixture.getpixel((x, y)) and (got[3] or fixture.getpixel((x, y))[3]):
                        sys.exit(f"pixel {x},{y} outside the selection is {got}, not {fixture.getpixel((x, y))}")

            viewer.kill()
            viewer.wait()
            close_window(app, window)
    print("the capture filled the selection with the screen around the pointer, and nothing else")


if __name__ == "__main__":
    main()
