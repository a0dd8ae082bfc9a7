#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server, started in a folder of icons,
opens the search window with its Search button and closes it again, then opens it with Ctrl+F3;
it scans the folder; the user clicks the first thumbnail and
presses Enter, the icon opens in the editor, and Save as writes it back with both its sizes. Then
the icon becomes a new library, saved under a name, which wrestool lists with both images.
Run under xvfb-run; argument: the program."""

import os
import subprocess
import sys

from PIL import Image

from xprogram import (click, close_window, focused, geometry, make_fixture, new_home, new_library_saved, save_as, started,
                      wait_for, window_named, xdotool)

RED = (200, 40, 90)  # the fixture's top-left quadrant
SEARCH_BUTTON = (359, 61)  # in the window at its first-start size


def first_thumbnail(window, folder):
    """Where the window shows the fixture's red first: the first thumbnail of the grid, as the
    user sees it (the file list and the tree show no pictures of the icons)."""
    shot = os.path.join(folder, "search.png")
    subprocess.run(["import", "-window", str(window), shot], check=True)
    with Image.open(shot) as picture:
        picture = picture.convert("RGB")
        width, height = picture.size
        for y in range(height):
            for x in range(width):
                if picture.getpixel((x, y)) == RED:
                    return x + 2, y + 2
    return None


def open_first_found(main_window, folder):
    """Ctrl+F3 in the main window; once the scan shows the red first thumbnail, a click on it and
    Enter, as the user chooses a found icon (the results show at the next refresh tick)."""
    xdotool("windowfocus", "--sync", main_window)
    xdotool("key", "ctrl+F3")
    search = wait_for("the search window", window_named("Search object"))
    thumbnail = wait_for("the thumbnails", lambda: first_thumbnail(search, folder))
    x, y, _, _ = geometry(search)
    xdotool("mousemove", x + thumbnail[0], y + thumbnail[1])
    xdotool("click", 1)
    wait_for("the search window to take the keys", focused(search))
    xdotool("key", "Return")


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.makedirs(os.path.join(work, "more"))
        make_fixture(os.path.join(work, "alpha.ico"), [(16, 16), (32, 32)])
        make_fixture(os.path.join(work, "more", "beta.ico"), [(24, 24)])
        with open(os.path.join(work, "notes.txt"), "w") as notes:
            notes.write("not an icon")
        saved = os.path.join(home, "opened.ico")
        library = os.path.join(home, "found.icl")

        with started([program], work, env, "Quindel Nemi") as (app, main_window):
            x, y, _, _ = geometry(main_window)
            click((x + SEARCH_BUTTON[0], y + SEARCH_BUTTON[1]))
            search = wait_for("the search window from its button", window_named("Search object"))
            wait_for("the search window to take the keys", focused(search))
            xdotool("key", "Escape")
            wait_for("the search window to close", lambda: not window_named("Search object")())
            open_first_found(main_window, home)
            main_window = wait_for("the icon in the editor", window_named("alpha - "))
            save_as(main_window, saved)
            listing = subprocess.run(["icotool", "-l", saved], check=True, capture_output=True, text=True).stdout
            sizes = sorted(int(line.split("--width=")[1].split()[0]) for line in listing.splitlines())
            if sizes != [16, 32]:
                sys.exit(f"icotool lists {listing!r}")
            groups, images = new_library_saved(library)
            if len(groups) != 1 or len(images) != 2:
                sys.exit(f"wrestool lists {groups + images!r}")
            close_window(app, main_window)
        settings = open(os.path.join(home, "settings", "settings.reg"), encoding="utf-8").read()
        if "Open II dialog" not in settings:
            sys.exit("the search window did not keep its settings")
    print("found, opened, saved and kept in a library")


if __name__ == "__main__":
    main()
