#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server with its own settings, started
as the desktop entry starts it for a picture (the picture's path as its argument). The import
window opens once the tool windows are up, and stands above every one of them, its fields and
buttons in view. Run under xvfb-run; argument: the program."""

import os
import sys

from PIL import Image

from xprogram import geometry, new_home, started, visible_windows, wait_for, window_name


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        picture = os.path.join(home, "photo.png")
        Image.new("RGB", (200, 150), (40, 120, 200)).save(picture)
        with started([program, picture], home, env, "Quindel Nemi") as (app, main_window):
            importer = wait_for("the import window", lambda: next(
                (w for w in visible_windows() if window_name(w) == "Import from image"), None))
            shown = visible_windows()
            tools = [w for w in shown if w not in (importer, main_window) and window_name(w) != "Import from image"]
            if len(tools) < 4:
                sys.exit(f"only {[window_name(w) for w in tools]} came with the main window")
            # xdotool lists the windows as the X server stacks them, from the bottom up (the test's
            # server has no window manager to frame them).
            stack = visible_windows()
            place = geometry(importer)
            above = stack.index(importer)
            met = [tool for tool in tools if overlap(place, geometry(tool))]
            if not met:
                sys.exit(f"the import window at {place} meets no tool window: nothing to stand over")
            for tool in met:
                if stack.index(tool) > above:
                    sys.exit(f"{window_name(tool)!r} at {geometry(tool)} stands over the import window at {place}")
            app.kill()
    print(f"the import window stands over the {len(met)} tool windows it meets")


if __name__ == "__main__":
    main()
