#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server, started in a folder holding an
executable whose one icon has 257 images of 16 x 16 (more than a document's 256). Ctrl+F3 finds
it; the user clicks its first thumbnail and presses Enter: the editor opens the first 256 images
in order and says in a message box that the last one was not opened. Save as writes the 256
images, which icotool reads back in order.
Run under xvfb-run; argument: the program."""

import os
import re
import subprocess
import sys
import tempfile

from PIL import Image

from program_search import open_first_found
from xprogram import (close_window, message_box, new_home, run, save_as, started, visible_windows, wait_for,
                      window_named, xdotool)

COUNT = 257
OPENED = 256


def colour(k):
    """Each image its own colour; the first the red the thumbnail is found by."""
    return (200, 40, 90) if k == 0 else (k % 256, 100 + k // 256, 90)


def make_executable(folder):
    """An executable of one icon of COUNT images, made by icotool and MinGW's windres and ld."""
    arguments = ["icotool", "-c", "-o", os.path.join(folder, "many.ico")]
    for k in range(COUNT):
        png = os.path.join(folder, f"p{k}.png")
        Image.new("RGBA", (16, 16), colour(k) + (255,)).save(png)
        arguments += ["-r", png]
    run(*arguments)
    with open(os.path.join(folder, "many.rc"), "w") as rc:
        rc.write('1 ICON "many.ico"\n')
    run("x86_64-w64-mingw32-windres", "--preprocessor=cat", "many.rc", "-O", "coff", "-o", "many.o", cwd=folder)
    run("x86_64-w64-mingw32-ld", "--entry", "0", "-nostdlib", "many.o", "-o", "many.exe", cwd=folder)
    for name in os.listdir(folder):
        if name != "many.exe":
            os.remove(os.path.join(folder, name))


def image_colours(path):
    """The top-left colour of each image of an icon file, in the file's order, as icotool
    extracts them."""
    with tempfile.TemporaryDirectory() as out:
        run("icotool", "-x", "-o", out, path)
        found = {}
        for name in os.listdir(out):
            index = int(re.search(r"_(\d+)_\d+x\d+x\d+\.png$", name).group(1))
            with Image.open(os.path.join(out, name)) as image:
                found[index] = image.convert("RGBA").getpixel((0, 0))[:3]
        return [found[i] for i in sorted(found)]


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.makedirs(work)
        make_executable(work)
        saved = os.path.join(home, "opened.ico")

        with started([program], work, env, "Quindel Nemi") as (app, main_window):
            open_first_found(main_window, home)
            box = wait_for("the word that one image was not opened", message_box(main_window))
            xdotool("windowfocus", "--sync", box)
            xdotool("key", "Return")
            wait_for("the message box to close", lambda: box not in visible_windows())
            main_window = wait_for("the icon in the editor", window_named("many - "))
            save_as(main_window, saved)
            close_window(app, main_window)
        colours = image_colours(saved)
        if colours != [colour(k) for k in range(OPENED)]:
            sys.exit(f"icotool reads {len(colours)} images, beginning {colours[:3]!r}")
    print("the first 256 images opened, the last one told")


if __name__ == "__main__":
    main()
