#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server starts for the first time,
is closed with its caption's close button and started again with the same settings; every tool
window comes back where it was, on the screen. Run under xvfb-run; argument: the program."""

import os
import subprocess
import sys
import time

from xprogram import TIMEOUT, close_window, geometry, new_home, poll, started, visible_windows, wait_for, window_name

SCREEN = (1280, 1024)  # the X server's screen in the tests


def tool_windows(main_window):
    """The windows that came with the main window, by name, once none moves or joins any more."""
    def places():
        found = {}
        for w in visible_windows():
            if w == main_window:
                continue
            try:
                found[window_name(w)] = geometry(w)
            except subprocess.CalledProcessError:  # gone again since it was listed
                pass
        return found

    def still():
        before = places()
        time.sleep(0.5)
        return before if before and places() == before else None
    return wait_for("the tool windows to settle", still)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        with started([program], home, env, "Quindel Nemi") as (app, main_window):
            first = tool_windows(main_window)
            close_window(app, main_window)
        if len(first) < 4:
            sys.exit(f"only {sorted(first)} came with the main window")

        with started([program], home, env, "Quindel Nemi") as (app, main_window):
            # The windows take their places as they come, however long that takes: the first look may be early.
            def came_back():
                found = tool_windows(main_window)
                return found if found == first else None
            again = poll(came_back, TIMEOUT) or tool_windows(main_window)
            close_window(app, main_window)
        for name, (x, y, width, height) in sorted(first.items()):
            if again.get(name) != (x, y, width, height):
                sys.exit(f"{name!r} was at {(x, y, width, height)} and came back at {again.get(name)}")
            if x < 0 or y < 0 or x + width > SCREEN[0] or y + height > SCREEN[1]:
                sys.exit(f"{name!r} is off the screen at {(x, y, width, height)}")
    print(f"{len(first)} tool windows came back where they were: {', '.join(sorted(first))}")


if __name__ == "__main__":
    main()
