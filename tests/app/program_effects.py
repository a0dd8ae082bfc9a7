#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon of three images,
the user selects the two others in the strip, runs Blur from the Effects menu, drags the slider
to its end and presses Apply: all three images change, and one Undo brings the current one back.
Then the same through the effects panel's blur button. Each result is saved under a new name and
read back by Pillow. Run under xvfb-run; argument: the program."""

import os
import sys
import time

from PIL import Image

from xprogram import (close_window, geometry, make_fixture, mapped_windows, new_home, new_mapped_window, new_window,
                      save_as, settle, started, visible_windows, wait_for, window_named, xdotool)

SIDES = [32, 24, 16]
MENU_BAR = (20, 35)  # the File title of the menu bar
STRIP = (487, 104)  # the middle of the image strip's top edge
SECOND_CELL, THIRD_CELL = 80, 140  # below the strip's top edge, for 32, 24 and 16 pixel cells
SLIDER_THUMB = (108, 47)  # the blur dialog's slider thumb at level 0
SLIDER_END = (262, 47)
APPLY = (131, 107)
PANEL_BLUR = (65, 40)  # the blur button of the effects panel


def images(path):
    """The icon's images by side, as Pillow reads them."""
    found = {}
    with Image.open(path) as icon:
        for side in SIDES:
            icon.size = (side, side)
            icon.load()
            found[side] = icon.convert("RGBA").copy()
    return found


def click(window, point, *modifiers):
    x, y, _, _ = geometry(window)
    xdotool("mousemove", x + point[0], y + point[1])
    for key in modifiers:
        xdotool("keydown", key)
    xdotool("click", 1)
    for key in modifiers:
        xdotool("keyup", key)


def open_menu(window, title):
    """A menu of the menu bar by a click on its title, once it is there to take the keys."""
    before = set(mapped_windows())
    click(window, title)
    wait_for("the menu", new_mapped_window(before, 30))


def blur_in_dialog(dialog):
    """The slider dragged from its start to its end, then Apply."""
    x, y, _, _ = geometry(dialog)
    xdotool("mousemove", x + SLIDER_THUMB[0], y + SLIDER_THUMB[1])
    xdotool("mousedown", 1)
    for step in range(1, 11):
        xdotool("mousemove", x + SLIDER_THUMB[0] + (SLIDER_END[0] - SLIDER_THUMB[0]) * step // 10,
                y + SLIDER_THUMB[1])
        time.sleep(0.05)  # paces the drag: motion events sent at once may reach the slider as one
    xdotool("mouseup", 1)
    click(dialog, APPLY)
    wait_for("the dialog to close", lambda: dialog not in visible_windows())


def changed(before, after):
    return [side for side in SIDES if list(before[side].getdata()) != list(after[side].getdata())]


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        fixture_path = os.path.join(work, "fixture.ico")
        make_fixture(fixture_path, [(s, s) for s in SIDES])
        opened = images(fixture_path)

        with started([program, fixture_path], work, env, "fixture.ico") as (app, main_window):
            panel = wait_for("the effects panel", window_named("Effects"))
            settle(panel)
            known = set(visible_windows())

            # Two more images selected in the strip, as a user does: Ctrl and a click on each.
            for below in (SECOND_CELL, THIRD_CELL):
                click(main_window, (STRIP[0], STRIP[1] + below), "ctrl")

            # Effects > Blur ... from the menu bar, by its titles and items.
            open_menu(main_window, MENU_BAR)
            xdotool("key", "Right", "Right", "Right", "Down", "Down", "Down", "Return")
            blur_in_dialog(new_window("the blur dialog", known))
            first = os.path.join(home, "blurred.ico")
            save_as(main_window, first)
            blurred = images(first)
            if changed(opened, blurred) != SIDES:
                sys.exit(f"blur from the menu changed the images of sides {changed(opened, blurred)}, not all three")

            # One Undo: the current image comes back, the others keep their blur.
            xdotool("windowfocus", "--sync", main_window)
            # The program takes the key before the clicks of the save that follows.
            xdotool("key", "ctrl+z")
            undone_path = os.path.join(home, "undone.ico")
            save_as(main_window, undone_path)
            undone = images(undone_path)
            if len(changed(opened, undone)) != 2 or len(changed(blurred, undone)) != 1:
                sys.exit(f"after one Undo, sides {changed(opened, undone)} differ from the opened icon")

            # The same through the effects panel.
            known = set(visible_windows())
            click(panel, PANEL_BLUR)
            blur_in_dialog(new_window("the blur dialog from the panel", known))
            second = os.path.join(home, "panel.ico")
            save_as(main_window, second)
            if changed(undone, images(second)) != SIDES:
                sys.exit(f"blur from the panel changed sides {changed(undone, images(second))}, not all three")

            close_window(app, main_window)
    print("blurred from the menu and the panel, and undone")


if __name__ == "__main__":
    main()
