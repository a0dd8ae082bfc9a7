#!/usr/bin/python3
"""Tried as a new user would, from the keyboard alone: the real program on a real X server opens
an icon, F7 opens the blur dialog, End pushes its slider to the strongest blur and Return applies
it; then F7, End and Escape leave the image as it was, and F7, End, Tab and Return apply it
again. Each result is saved under a new name and read back by Pillow. Run under xvfb-run; argument: the program."""

import os
import sys

from PIL import Image

from xprogram import (focused, make_fixture, new_home, new_window, poll, save_as, settle, started,
                      visible_windows, wait_for, window_named, xdotool, close_window)


def pixels(path):
    with Image.open(path) as icon:
        return list(icon.convert("RGBA").getdata())


def blur_from_keys(main_window, last_key):
    """F7 in the main window, End in the dialog that opens, then the keys of last_key; returns once
    it closed."""
    known = set(visible_windows())
    xdotool("windowfocus", "--sync", main_window)
    xdotool("key", "F7")
    dialog = new_window("the blur dialog", known)
    # A new dialog takes the keys itself; on a slow server it is given them as a click would.
    if not poll(focused(dialog), 3):
        xdotool("windowfocus", "--sync", dialog)
    xdotool("key", "End")
    xdotool("key", *last_key.split())
    wait_for(f"the dialog to close after {last_key}", lambda: dialog not in visible_windows())


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        fixture_path = os.path.join(work, "fixture.ico")
        make_fixture(fixture_path, [(32, 32)])
        opened = pixels(fixture_path)

        with started([program, fixture_path], work, env, "fixture.ico") as (app, main_window):
            settle(wait_for("the effects panel", window_named("Effects")))

            blur_from_keys(main_window, "Return")
            applied_path = os.path.join(home, "applied.ico")
            save_as(main_window, applied_path)
            applied = pixels(applied_path)
            if applied == opened:
                sys.exit("End and Return in the blur dialog left the image as it was")

            blur_from_keys(main_window, "Escape")
            cancelled_path = os.path.join(home, "cancelled.ico")
            save_as(main_window, cancelled_path)
            if pixels(cancelled_path) != applied:
                sys.exit("Escape in the blur dialog changed the image")

            # Return is the dialog's Apply wherever the focus stands, on a button too.
            blur_from_keys(main_window, "Tab Return")
            again_path = os.path.join(home, "again.ico")
            save_as(main_window, again_path)
            if pixels(again_path) == applied:
                sys.exit("Return with the focus moved on by Tab did not apply the blur")

            close_window(app, main_window)
    print("blurred from the keys, and cancelled from the keys")


if __name__ == "__main__":
    main()
