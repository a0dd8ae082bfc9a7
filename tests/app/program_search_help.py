#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens the search window
(Ctrl+F3); its Help button shows its picture, and F1 there opens the window's own help page in
the browser, as the Help button does. The browser is a stand-in found on the PATH as xdg-open,
which writes down the address it is given. Run under xvfb-run; argument: the program."""

import os
import subprocess
import sys

from PIL import Image

from xprogram import (close_window, focused, make_fixture, new_home, poll, started, wait_for, window_named,
                      xdotool)

HELP_BLUE = (46, 110, 170)  # the disc of the Help button's picture


def help_picture_shown(window, folder):
    """Whether the bottom row of the window, where Help, OK and Cancel stand, shows the blue of
    the Help button's picture."""
    shot = os.path.join(folder, "search.png")
    subprocess.run(["import", "-window", str(window), shot], check=True)
    with Image.open(shot) as picture:
        picture = picture.convert("RGB")
        width, height = picture.size
        found = sum(1 for y in range(max(0, height - 40), height) for x in range(width)
                    if picture.getpixel((x, y)) == HELP_BLUE)
    return found >= 10


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.makedirs(work)
        make_fixture(os.path.join(work, "alpha.ico"), [(16, 16)])
        tools = os.path.join(home, "bin")
        os.makedirs(tools)
        opened = os.path.join(home, "opened.txt")
        browser = os.path.join(tools, "xdg-open")
        with open(browser, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
        os.chmod(browser, 0o755)
        env["PATH"] = tools + os.pathsep + env.get("PATH", "")

        with started([program], work, env, "Quindel Nemi") as (app, main_window):
            xdotool("windowfocus", "--sync", main_window)
            xdotool("key", "ctrl+F3")
            search = wait_for("the search window", window_named("Search object"))
            wait_for("the Help button's picture", lambda: help_picture_shown(search, home))
            wait_for("the search window to take the keys", focused(search))
            xdotool("key", "F1")
            pages = wait_for("the help page", lambda: os.path.exists(opened) and open(opened).read())
            if not pages.strip().endswith("/help/searchicon.html"):
                sys.exit(f"F1 opened {pages!r}")
            # The window stays and still answers its keys.
            xdotool("windowfocus", "--sync", search)
            xdotool("key", "Escape")
            wait_for("the search window to close", lambda: not poll(window_named("Search object"), 0.1))
            close_window(app, main_window)
    print("F1 opened the search window's help page")


if __name__ == "__main__":
    main()
