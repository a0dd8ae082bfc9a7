#!/usr/bin/python3
"""Tried as a new user would: in the real program on a real X server the user opens an icon, clicks
the colour toolbar's first brush swatch, types a colour into the popup's hexadecimal field, accepts
it, fills the icon's top-left quadrant with the fill tool and saves. The saved quadrant must be that
colour, the other quadrants as they were.
Run under xvfb-run; argument: the program."""

import os
import sys

from PIL import Image

from xprogram import (CANVAS_AT, CANVAS_LESS, SAVE_BUTTON, click, close_window, focused, geometry, make_fixture,
                      mapped_windows, new_home, new_mapped_window, new_window, shown_colour, started, visible_windows,
                      wait_for, window_named, xdotool)

# The colour toolbar is laid out at 96 DPI in 72 x 125 dialog units (108 x 203 pixels); its first
# brush swatch, at dialog units (12, 74) and 48 x 10, keeps its distance to the bottom edge and
# stretches with the width.
TOOLBAR_SIZE = (108, 203)
SWATCH_LEFT = 18
SWATCH_CENTRE_FROM_BOTTOM = 203 - 128
# Tab from the popup's palette: mode button, the three components, then the hexadecimal field.
TABS_TO_HEX = 5
CHOSEN = (0x33, 0x66, 0xCC)
# The fill tool's button in the tool column: row 4, column 1, buttons 24 pixels apart from (3, 104).
FILL_BUTTON = (3 + 24 + 12, 104 + 4 * 24 + 12)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        target = os.path.join(home, "quadrants.ico")
        original = make_fixture(target, [(32, 32)])
        before_save = os.stat(target).st_mtime_ns
        with started([program, target], home, env, "quadrants.ico") as (app, main_window):
            toolbar = wait_for("the colour toolbar", window_named("Color"))
            tx, ty, tw, th = geometry(toolbar)
            swatch_width = 72 + tw - TOOLBAR_SIZE[0]
            before = set(mapped_windows())
            click((tx + SWATCH_LEFT + swatch_width // 2, ty + th - SWATCH_CENTRE_FROM_BOTTOM))
            popup = wait_for("the colour popup", new_mapped_window(before))
            wait_for("the popup to take the keys", focused(popup))
            for _ in range(TABS_TO_HEX):
                xdotool("key", "Tab")
            xdotool("type", "--delay", "20", "%02X%02X%02X" % CHOSEN)
            xdotool("key", "Return")
            wait_for("the popup to close", lambda: popup not in mapped_windows())

            x, y, width, height = geometry(main_window)
            view = (width - CANVAS_LESS[0], height - CANVAS_LESS[1])
            # The image fills most of the view at its centre: a fifth of the view's smaller side up
            # and left of the centre is inside the top-left quadrant.
            inset = min(view) // 5
            # The tool button takes its click before the canvas gets the next: the program handles
            # them in order.
            click((x + FILL_BUTTON[0], y + FILL_BUTTON[1]))
            target_point = (x + CANVAS_AT[0] + view[0] // 2 - inset, y + CANVAS_AT[1] + view[1] // 2 - inset)
            click(target_point)
            # On a busy machine the fill shows a while later: the save waits until the canvas shows it.
            wait_for("the fill on the canvas", lambda: shown_colour(target_point) == CHOSEN)

            shown = set(visible_windows())
            click((x + SAVE_BUTTON[0], y + SAVE_BUTTON[1]))
            question = new_window("the save question", shown)
            xdotool("windowfocus", "--sync", question)
            xdotool("key", "Return")
            # The save writes a temporary file and renames it over the icon: a new time stamp is the
            # whole new file.
            wait_for("the saved file", lambda: os.stat(target).st_mtime_ns != before_save)
            with Image.open(target) as icon:
                got = icon.convert("RGBA")
            for point, expected in (((8, 8), CHOSEN + (255,)), ((24, 8), original.getpixel((24, 8))),
                                    ((8, 24), original.getpixel((8, 24))), ((0, 0), original.getpixel((0, 0)))):
                if got.getpixel(point) != expected:
                    sys.exit(f"pixel {point}: saved {got.getpixel(point)}, expected {expected} "
                             f"(the colour chosen in the popup is {CHOSEN})")
            close_window(app, main_window)
    print("chosen in the popup, filled and saved")


if __name__ == "__main__":
    main()
