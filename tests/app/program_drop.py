#!/usr/bin/python3
"""Tried as a new user would: an icon of 16, 32, 48 and 256 pixel images (as Pillow writes them)
dragged from another program onto the main window opens, and F2 and Yes write it back with every
entry, as icotool reads it; after an edit, a second drop asks "Save file?" once, and No leaves the
first file as it was saved; a drop with Ctrl held joins the edited work without a question. The drag comes from xdnd_source.c, which speaks the X server's drag
and drop protocol as a file manager does. Run under xvfb-run; arguments: the program and the drag
source."""

import os
import subprocess
import sys
import urllib.parse

from PIL import Image

from program_fill_table import Table, entries, large_images
from xprogram import geometry, make_fixture, new_home, started, wait_for, window_named, xdotool


def drag(source, window, path):
    """The file dragged from the source onto the middle of the window and dropped; the source
    ends once the window says it has finished with the drop."""
    x, y, width, height = geometry(window)
    uri = "file://" + urllib.parse.quote(path)
    dragged = subprocess.Popen([source, str(window), str(x + width // 2), str(y + height // 2), uri],
                               stdout=subprocess.PIPE, text=True)
    for line in ("accepted", "dropped"):
        if dragged.stdout.readline().strip() != line:
            dragged.kill()
            sys.exit(f"the drag source did not say {line!r}")
    return dragged


def finished(dragged):
    if dragged.stdout.readline().strip() != "finished" or dragged.wait(timeout=20) != 0:
        sys.exit("the window did not finish the drop")


def main():
    program, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with new_home() as (home, env):
        work = os.path.join(home, "work folder")
        os.mkdir(work)
        icon = os.path.join(work, "large ones.ico")
        base = make_fixture(icon, [(32, 32)]).resize((256, 256), Image.NEAREST)
        base.save(icon, format="ICO", sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])
        original, original_large = entries(icon), large_images(icon)
        if sorted(w for w, _, _ in original) != [16, 32, 48, 256]:
            sys.exit(f"Pillow wrote {original}")
        other = os.path.join(work, "other.ico")
        make_fixture(other, [(16, 16)])

        with started([program], home, env, "Quindel Nemi") as (app, window):
            s = Table(app, window, work)
            dragged = drag(source, window, icon)
            # The images over 32 pixels are kept without being taken, and the program says so once.
            s.boxes("the dropped icon", 1)
            wait_for("the title naming the dropped icon", window_named("large ones.ico - "))
            finished(dragged)

            s.edit()
            saved = s.save_over("F2 over the dropped icon", icon)
            if sorted(saved) != sorted(original):
                sys.exit(f"icotool reads {saved} after the save, the file held {original}")
            if large_images(icon) != original_large:
                sys.exit("the images over 32 pixels changed")
            with open(icon, "rb") as f:
                written = f.read()

            s.edit()
            dragged = drag(source, window, other)
            s.question("a drop over edited work: Save file?", "middle")  # No
            s.boxes("the second drop", 0)
            wait_for("the title naming the second icon", window_named("other.ico - "))
            finished(dragged)
            with open(icon, "rb") as f:
                if f.read() != written:
                    sys.exit("No to the question wrote the first icon")
            # Ctrl held: the icon joins the edited work, which nothing replaces, so nothing is asked
            # until exit, which asks for the joined work.
            s.edit()
            xdotool("keydown", "ctrl")
            try:
                dragged = drag(source, window, other)
                s.boxes("a drop with Ctrl", 0)
                finished(dragged)
            finally:
                xdotool("keyup", "ctrl")
            s.alt_f4()
            s.question("exit after the drop with Ctrl", "middle")  # No
            s.closes("exit after the drops")
    print("a dropped icon opened and was saved whole; a drop over edited work asked once")


if __name__ == "__main__":
    main()
