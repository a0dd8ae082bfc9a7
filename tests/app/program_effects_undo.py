#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon that is half
translucent, blurs it from the effects panel, then takes its opacity to the full from the Effects
menu, and undoes both, saving after each step. Read back by Pillow: full opacity leaves the
blurred colours with every pixel clear or opaque, the first Undo gives back the blurred icon and
the second the icon as it was opened, pixel for pixel. Run under xvfb-run; argument: the program."""

import os
import sys

from PIL import Image

from program_effects import MENU_BAR, PANEL_BLUR, blur_in_dialog, click, open_menu
from xprogram import (close_window, focused, new_home, new_window, save_as, settle, started, visible_windows, wait_for,
                      window_named, xdotool)

OPACITY_START = (80, 47)  # the opacity dialog's step button at the slider's start
OPACITY_APPLY = (131, 78)


def make_translucent_fixture(path):
    """The quadrant icon with a clear border, its right half at alpha 120."""
    base = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for x in range(2, 30):
        for y in range(2, 30):
            base.putpixel((x, y), (200 if x < 16 else 20, 40 if y < 16 else 180, 90, 255 if x < 16 else 120))
    base.save(path, format="ICO", sizes=[(32, 32)])


def pixels(path):
    with Image.open(path) as icon:
        return list(icon.convert("RGBA").getdata())


def expect_same(what, expected, found):
    if len(found) != len(expected):
        sys.exit(f"{what}: {len(found)} pixels, not {len(expected)}")
    for i, (e, f) in enumerate(zip(expected, found)):
        # Clear pixels keep no colour worth comparing.
        if e != f and (e[3] != 0 or f[3] != 0):
            sys.exit(f"{what}: pixel ({i % 32}, {i // 32}) is {f}, not {e}")


def undo_and_save(main_window, path):
    xdotool("windowfocus", "--sync", main_window)
    xdotool("key", "ctrl+z")
    # The program takes the key before the clicks of the save that follows.
    save_as(main_window, path)
    return pixels(path)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        fixture_path = os.path.join(work, "fixture.ico")
        make_translucent_fixture(fixture_path)
        opened = pixels(fixture_path)

        with started([program, fixture_path], work, env, "fixture.ico") as (app, main_window):
            panel = wait_for("the effects panel", window_named("Effects"))
            settle(panel)

            known = set(visible_windows())
            click(panel, PANEL_BLUR)
            blur_in_dialog(new_window("the blur dialog", known))
            blurred_path = os.path.join(home, "blurred.ico")
            save_as(main_window, blurred_path)
            blurred = pixels(blurred_path)
            if blurred == opened:
                sys.exit("the blur changed nothing")

            # Effects > Opacity ..., its slider taken to its end with the End key, then Apply.
            known = set(visible_windows())
            open_menu(main_window, MENU_BAR)
            xdotool("key", "Right", "Right", "Right", "Down", "Down", "Return")
            dialog = new_window("the opacity dialog", known)
            wait_for("the opacity dialog to take the keys", focused(dialog))
            click(dialog, OPACITY_START)
            xdotool("key", "End")
            # Apply draws a preview still asked for before it keeps it.
            click(dialog, OPACITY_APPLY)
            wait_for("the opacity dialog to close", lambda: dialog not in visible_windows())
            opaque_path = os.path.join(home, "opaque.ico")
            save_as(main_window, opaque_path)
            opaque = pixels(opaque_path)
            expected = [(p[0], p[1], p[2], 255) if p[3] else p for p in blurred]
            expect_same("full opacity over the blur", expected, opaque)

            expect_same("one Undo", blurred, undo_and_save(main_window, os.path.join(home, "undo1.ico")))
            expect_same("two Undos", opened, undo_and_save(main_window, os.path.join(home, "undo2.ico")))

            close_window(app, main_window)
    print("blurred from the panel, made opaque from the menu, and both undone")


if __name__ == "__main__":
    main()
