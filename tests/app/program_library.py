#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon given on its
command line; the user makes a new library of it with the library toolbar, saves the library
under a name, and the saved .icl is listed by wrestool. Run under xvfb-run; argument: the
program."""

import os
import subprocess
import sys
import tempfile
import time

from xprogram import close_window, geometry, make_fixture, new_window, program_env, running, visible_windows, \
    wait_for, window_named, xdotool

# Centres of the toolbar's buttons, from its top-left corner: New at (4, 16) and Save at (4, 38)
# dialog units, 26 x 22 units each.
NEW_BUTTON = (25, 44)
SAVE_BUTTON = (25, 80)


def titled(name):
    def probe():
        for w in visible_windows():
            title = subprocess.run(["xdotool", "getwindowname", str(w)], capture_output=True, text=True).stdout
            if title.strip() == name:
                return w
        return None
    return probe


def click(window, point):
    x, y, _, _ = geometry(window)
    xdotool("mousemove", x + point[0], y + point[1])
    xdotool("click", 1)


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home)
        work = os.path.join(home, "work")
        os.mkdir(work)
        make_fixture(os.path.join(work, "fixture.ico"), [(16, 16), (32, 32)])
        library = os.path.join(home, "my icons.icl")

        with running([program, "fixture.ico"], work, env) as app:
            main_window = wait_for("the main window", window_named("fixture.ico"))
            toolbar = wait_for("the library toolbar", titled("Library"))
            time.sleep(0.3)
            click(toolbar, NEW_BUTTON)
            library_window = wait_for("the library window", titled("Library icons"))
            wait_for("the new library's caption", window_named("new library.icl"))

            before = set(visible_windows())
            click(toolbar, SAVE_BUTTON)
            dialog = new_window("the save dialog", before, 200)
            xdotool("windowfocus", "--sync", dialog)
            time.sleep(0.3)
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "10", library)
            xdotool("key", "Return")
            wait_for("the saved library", lambda: os.path.exists(library) and os.path.getsize(library) > 0)
            wait_for("the saved library's caption", window_named("my icons.icl"))

            listing = subprocess.run(["wrestool", "-l", library], check=True, capture_output=True,
                                     text=True).stdout
            groups = [line for line in listing.splitlines() if "--type=14" in line]
            images = [line for line in listing.splitlines() if "--type=3" in line]
            if len(groups) != 1 or len(images) != 2:
                sys.exit(f"wrestool lists {listing!r}")

            # The library is saved and the icon unchanged: the program ends without a question.
            close_window(app, main_window)
        settings = open(os.path.join(home, "settings", "settings.reg"), encoding="utf-8").read()
        if "my icons.icl" not in settings:
            sys.exit("the library did not join the recent libraries")
    print("library made, saved and listed")


if __name__ == "__main__":
    main()
