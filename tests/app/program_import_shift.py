#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server with its own settings.
Another program (xclip) puts a 200 x 150 PNG on the clipboard; Paste opens the import window;
the user draws an area over the picture, then holds a Shift key and drags from inside that
area. With the left Shift key the drag draws a new area from where it started; with the right
one it moves the area, as a drag without Shift does. The user picks 32 x 32, presses OK and
saves: the new image is what our resampler makes of the area that case leaves.
Run under xvfb-run; arguments: the program, the cut predictor and the case (Shift_L or Shift_R)."""

import os
import subprocess
import sys
import time

from PIL import Image

from program_import import (AREA, EDIT_MENU, PASTE, SET_SIZE, OK_BUTTON, FILE_MENU, SAVE_OBJECT, LEVEL, compare,
                            from_bottom_right, from_top_right, mapped_windows, shown_picture, test_picture)
from xprogram import (choose, clipboard_targets, close_window, geometry, make_fixture, new_home, run,
                      save_and_read, started, visible_windows, wait_for, window_named, xdotool)

GRAB = (50, 50)  # a picture pixel well inside AREA, where the Shift drag starts
DRAG = (30, 20)  # how far it goes


def drag(start, end, corner):
    xdotool("mousemove", corner[0] + start[0], corner[1] + start[1])
    xdotool("mousedown", 1)
    for step in range(1, 6):
        xdotool("mousemove", corner[0] + start[0] + (end[0] - start[0]) * step // 5,
                corner[1] + start[1] + (end[1] - start[1]) * step // 5)
        time.sleep(0.05)  # paces the drag: motion events sent at once may reach the window as one
    xdotool("mouseup", 1)


def main():
    program, predictor, key = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    end = (GRAB[0] + DRAG[0], GRAB[1] + DRAG[1])
    if key == "Shift_L":  # a new area from the press to the release
        expected = (*GRAB, *end)
    else:  # the area moved by the drag
        expected = (AREA[0] + DRAG[0], AREA[1] + DRAG[1], AREA[2] + DRAG[0], AREA[3] + DRAG[1])
    with new_home() as (home, env):
        path = os.path.join(home, "fixture.ico")
        make_fixture(path, [(32, 32)])
        with started([program, path], home, env, "fixture.ico") as (app, window):
            origin = geometry(window)[:2]
            png = os.path.join(home, "picture.png")
            test_picture(128).save(png)
            server = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png])
            try:
                wait_for("the picture on the clipboard", lambda: "image/png" in clipboard_targets())
                choose(origin, EDIT_MENU, PASTE)
                dialog = wait_for("the import window", window_named("Import from image"))
                corner = wait_for("the picture in the import window", lambda: shown_picture(dialog, 128))
                # The whole picture is selected: a drag from inside draws the first area.
                drag(AREA[:2], AREA[2:], corner)
                xdotool("keydown", key)
                try:
                    drag(GRAB, end, corner)
                finally:
                    xdotool("keyup", key)
                before = set(mapped_windows())
                xdotool("mousemove", *from_top_right(dialog, SET_SIZE))
                xdotool("click", 1)
                menu = wait_for("the Set size menu",
                                lambda: next((w for w in mapped_windows() if w not in before), None))
                xdotool("key", "Down", "Down", "Down", "Return")  # "32 x 32"
                wait_for("the Set size menu to close", lambda: menu not in mapped_windows())
                xdotool("mousemove", *from_bottom_right(dialog, OK_BUTTON))
                xdotool("click", 1)
                wait_for("the import window to close", lambda: dialog not in visible_windows())
            finally:
                server.kill()
                server.wait()
            images = save_and_read(origin, FILE_MENU, SAVE_OBJECT, path, window)
            if len(images) != 2:
                sys.exit(f"the saved icon holds {[image.size for image in images]}")
            predicted_path = os.path.join(home, "predicted.png")
            run(predictor, png, *expected, 32, 32, 1, LEVEL, predicted_path)
            with Image.open(predicted_path) as predicted:
                compare(images[1], predicted.convert("RGBA"))
            close_window(app, window)
    print(f"{key}: the area {expected} was cut")


if __name__ == "__main__":
    main()
