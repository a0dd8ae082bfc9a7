#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens a one-colour icon; the
user picks the text tool, types a word into the text panel and stamps it on the canvas, turns on
gradient fill in the fill panel, chooses the radial type, fills the rest of the image and saves.
The saved file must hold the word in the first brush colour where it was stamped and, around the image's
centre, the radial gradient of the panel's default colours turning the right way.
Run under xvfb-run; argument: the program."""

import os
import subprocess
import sys

from PIL import Image

from xprogram import (close_window, drag_panel, geometry, mapped_windows, new_home, new_mapped_window, shown_colour,
                      started, visible_windows, wait_for, window_named, xdotool)

SAVE_BUTTON = (95, 61)
# The image strip along the window's right edge also shows the icon: the canvas lies left of it.
STRIP_WIDTH = 110
BACKGROUND = (250, 240, 10, 255)
# The panels' controls, in pixels from their windows' top-left corners.
TEXT_EDIT = (60, 45)
USE_GRADIENT = (60, 40)
TYPE_COMBO = (170, 40)
# Where the word is stamped, in image pixels.
WORD_AT = (2, 22)
# The first brush colour of a fresh start, which the text tool stamps.
FIRST_COLOR = (128, 255, 128)
# Default stops: green runs from 79 at the first to 220 at the last.
FIRST_GREEN, LAST_GREEN = 79, 220


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)
    with Image.open(path) as shot:
        return shot.convert("RGB")


def image_on_screen(home, main_window):
    """The icon's square on the canvas: the bounding box of its colour, and the pixels per image
    pixel; None while the canvas does not show it."""
    shot = screenshot(os.path.join(home, "screen.png"))
    x, y, width, height = geometry(main_window)
    found = [(px, py) for py in range(y, y + height) for px in range(x, x + width - STRIP_WIDTH)
             if shot.getpixel((px, py)) == BACKGROUND[:3]]
    if not found:
        return None
    left = min(p[0] for p in found)
    top = min(p[1] for p in found)
    right = max(p[0] for p in found)
    scale = (right - left + 1) / 32
    return left, top, scale


def click(x, y):
    xdotool("mousemove", x, y)
    xdotool("click", 1)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        fixture = os.path.join(home, "plain.ico")
        Image.new("RGBA", (32, 32), BACKGROUND).save(fixture, format="ICO", sizes=[(32, 32)])
        before = os.stat(fixture).st_mtime_ns

        with started([program, fixture], home, env, "plain.ico") as (app, main_window):
            fill_panel = wait_for("the fill panel", window_named("Fill properties"))
            drag_panel(fill_panel, (700, 700))

            xdotool("windowfocus", "--sync", main_window)
            xdotool("key", "--clearmodifiers", "t")
            text_panel = wait_for("the text panel", window_named("Text properties"))
            drag_panel(text_panel, (700, 100))
            tx, ty, _, _ = geometry(text_panel)
            click(tx + TEXT_EDIT[0], ty + TEXT_EDIT[1])
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "20", "Hi")

            left, top, scale = wait_for("the icon on the canvas", lambda: image_on_screen(home, main_window))
            def on_canvas(point):
                return int(left + (point[0] + 0.5) * scale), int(top + (point[1] + 0.5) * scale)
            click(*on_canvas(WORD_AT))

            fx, fy, _, _ = geometry(fill_panel)
            click(fx + USE_GRADIENT[0], fy + USE_GRADIENT[1])
            mapped = set(mapped_windows())
            click(fx + TYPE_COMBO[0], fy + TYPE_COMBO[1])
            types = wait_for("the list of gradient types", new_mapped_window(mapped, 30))
            xdotool("key", "Down", "Down", "Return")
            wait_for("the list of gradient types to close", lambda: types not in mapped_windows())

            xdotool("windowfocus", "--sync", main_window)
            xdotool("key", "--clearmodifiers", "f")
            filled_at = on_canvas((20, 8))
            click(*filled_at)
            wait_for("the fill on the canvas", lambda: shown_colour(filled_at) != BACKGROUND[:3])

            x, y, _, _ = geometry(main_window)
            shown = set(visible_windows())
            click(x + SAVE_BUTTON[0], y + SAVE_BUTTON[1])
            question = wait_for("the save question", lambda: next(
                (w for w in visible_windows() if w not in shown), None))
            xdotool("windowfocus", "--sync", question)
            xdotool("key", "Return")
            # The save renames a whole temporary file into place: a new time stamp is the whole new file.
            wait_for("the saved file", lambda: os.stat(fixture).st_mtime_ns != before)
            with Image.open(fixture) as icon:
                saved = icon.convert("RGBA")
            close_window(app, main_window)

    # Only inside the word, where its letters close the background in, may the fill not reach.
    in_word = {(px, py) for px in range(WORD_AT[0], WORD_AT[0] + 14) for py in range(WORD_AT[1], 32)}
    if any(saved.getpixel(p) == BACKGROUND for p in ((px, py) for px in range(32) for py in range(32))
           if p not in in_word):
        sys.exit("part of the image kept its colour: the fill did not reach it")
    word = [saved.getpixel(p) for p in in_word]
    if sum(1 for pixel in word if max(abs(c - e) for c, e in zip(pixel, FIRST_COLOR)) < 30) < 5:
        sys.exit("the word is not where it was stamped")
    # Around the centre the position on the strip runs from 0 just below the line right of the
    # centre, through 1/4 below, 1/2 left and 3/4 above, to 1 just above that line.
    for point, t in (((29, 19), 0.04), ((16, 28), 0.25), ((3, 16), 0.5), ((16, 3), 0.75), ((29, 13), 0.97)):
        r, g, b, a = saved.getpixel(point)
        expected = FIRST_GREEN + (LAST_GREEN - FIRST_GREEN) * t
        if a != 255 or abs(g - expected) > 15 or not 55 <= r <= 66:
            sys.exit(f"pixel {point}: saved {(r, g, b, a)}, the radial gradient has green near {expected:.0f} there")
    print("text stamped, radial gradient filled, saved and read back")


if __name__ == "__main__":
    main()
