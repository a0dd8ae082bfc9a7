#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server with its own settings.
Another program (xclip) puts a 200 x 150 PNG on the clipboard; Paste opens the import window;
the user draws an area over the picture, then holds a Shift key and drags from inside that
area. With the left Shift key the drag draws a new area from where it started; with the right
one it moves the area, as a drag without Shift does. The user picks 32 x 32, presses OK and
saves: the new image is what our resampler makes of the area that case leaves.
Run under xvfb-run; arguments: the program, the cut predictor and the case (Shift_L or Shift_R)."""

import os
import sys

from program_import import AREA, check_new_image, drag, paste_into_import_window, set_size_and_ok
from xprogram import close_window, geometry, make_fixture, new_home, started, xdotool

GRAB = (50, 50)  # a picture pixel well inside AREA, where the Shift drag starts
DRAG = (30, 20)  # how far it goes


def main():
    program, predictor, key = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    end = (GRAB[0] + DRAG[0], GRAB[1] + DRAG[1])
    if key == "Shift_L":  # a new area from the press to the release
        expected = (*GRAB, *end)
    else:  # the area moved by the drag
        expected = (AREA[0] + DRAG[0], AREA[1] + DRAG[1], AREA[2] + DRAG[0], AREA[3] + DRAG[1])

    def cut(dialog, corner):
        # The whole picture is selected: a drag from inside draws the first area.
        drag(AREA[:2], AREA[2:], corner)
        xdotool("keydown", key)
        try:
            drag(GRAB, end, corner)
        finally:
            xdotool("keyup", key)
        set_size_and_ok(dialog)

    with new_home() as (home, env):
        path = os.path.join(home, "fixture.ico")
        make_fixture(path, [(32, 32)])
        with started([program, path], home, env, "fixture.ico") as (app, window):
            origin = geometry(window)[:2]
            png = paste_into_import_window(origin, home, cut)
            check_new_image(home, path, origin, window, predictor, png, expected)
            close_window(app, window)
    print(f"{key}: the area {expected} was cut")


if __name__ == "__main__":
    main()
