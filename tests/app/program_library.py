#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon given on its
command line; the user makes a new library of it with the library toolbar, saves the library
under a name, and the saved .icl is listed by wrestool; the library window's minimise button
collapses the window to its caption and opens it again. Run under xvfb-run; argument: the
program."""

import os
import sys

from xprogram import click_in, close_window, geometry, make_fixture, new_home, new_library_saved, started, \
    titled, wait_for

# The library window's minimise button, from its top-right corner: (34, 3) dialog units, 12 x 11
# units, in a window 62 units wide.
LIBRARY_MINIMISE = (-33, 13)


def minimise_and_restore():
    """The library window's minimise button twice: collapsed to its caption, then as it was."""
    window = wait_for("the library window", titled("Library icons"))
    _, _, width, height = geometry(window)
    click_in(window, (width + LIBRARY_MINIMISE[0], LIBRARY_MINIMISE[1]))
    wait_for("the library window to collapse", lambda: geometry(window)[3] < height // 2)
    click_in(window, (width + LIBRARY_MINIMISE[0], LIBRARY_MINIMISE[1]))
    wait_for("the library window to open again", lambda: geometry(window)[3] == height)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        make_fixture(os.path.join(work, "fixture.ico"), [(16, 16), (32, 32)])
        library = os.path.join(home, "my icons.icl")

        with started([program, "fixture.ico"], work, env, "fixture.ico") as (app, main_window):
            groups, images = new_library_saved(library)
            if len(groups) != 1 or len(images) != 2:
                sys.exit(f"wrestool lists {groups + images!r}")
            minimise_and_restore()

            # The library is saved and the icon unchanged: the program ends without a question.
            close_window(app, main_window)
        settings = open(os.path.join(home, "settings", "settings.reg"), encoding="utf-8").read()
        if "my icons.icl" not in settings:
            sys.exit("the library did not join the recent libraries")
    print("library made, saved and listed")


if __name__ == "__main__":
    main()
