#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server is given an icon file under
another name (other/four.ico.bak) on its command line; the search window that opens for it lists
the file's icon (its red quadrant shows among the thumbnails), and choosing it opens it in the
editor. Run under xvfb-run; argument: the program."""

import os
import sys

from program_search import first_thumbnail
from xprogram import (close_window, focused, geometry, make_fixture, new_home, running, wait_for, window_named,
                      xdotool)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.makedirs(os.path.join(work, "other"))
        make_fixture(os.path.join(work, "other", "four.ico.bak"), [(16, 16), (32, 32)])

        with running([program, "other/four.ico.bak"], work, env) as app:
            search = wait_for("the search window", window_named("Search object"))
            thumbnail = wait_for("the file's icon among the thumbnails", lambda: first_thumbnail(search, home))
            x, y, _, _ = geometry(search)
            xdotool("mousemove", x + thumbnail[0], y + thumbnail[1])
            xdotool("click", 1)
            wait_for("the search window to take the keys", focused(search))
            xdotool("key", "Return")
            main_window = wait_for("the icon in the editor", window_named("four"))
            close_window(app, main_window)
    print("the icon under another name listed and opened")


if __name__ == "__main__":
    main()
