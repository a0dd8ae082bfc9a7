#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon given on its
command line; the Open button's drop-down then lists it among the recent icons, with the icon's
own picture beside it. Run under xvfb-run; argument: the program."""

import io
import os
import sys

from PIL import Image

from xprogram import OPEN_ARROW, close_window, geometry, mapped_windows, new_home, new_mapped_window, run, started, \
    wait_for, xdotool

COLOUR = (20, 190, 60)


def pixels_of_colour(window):
    """How many pixels of the window show the icon's colour."""
    with Image.open(io.BytesIO(run("import", "-window", window, "png:-"))) as shot:
        return sum(1 for p in shot.convert("RGB").getdata() if p == COLOUR)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        Image.new("RGBA", (32, 32), COLOUR + (255,)).save(os.path.join(work, "green.ico"), format="ICO",
                                                           sizes=[(16, 16), (32, 32)])

        with started([program, "green.ico"], work, env, "green.ico") as (app, main_window):
            x, y, _, _ = geometry(main_window)
            mapped = set(mapped_windows())
            xdotool("mousemove", x + OPEN_ARROW[0], y + OPEN_ARROW[1])
            xdotool("click", 1)
            menu = wait_for("the Open menu", new_mapped_window(mapped, 30))
            # The small icon: 16 x 16 pixels of its colour, nearly all of them shown.
            wait_for("the recent icon's own picture in the menu", lambda: pixels_of_colour(menu) >= 200)
            xdotool("key", "Escape")
            wait_for("the menu to close", lambda: menu not in mapped_windows())
            close_window(app, main_window)
    print("the recent icon shows its picture")


if __name__ == "__main__":
    main()
