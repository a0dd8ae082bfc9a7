#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon given on its
command line, the user saves it under a new name through Save as, and the saved file is read
back by icotool and Pillow. Run under xvfb-run; argument: the program."""

import os
import subprocess
import sys

from PIL import Image

from xprogram import close_window, make_fixture, new_home, save_as, started


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        fixture = make_fixture(os.path.join(work, "fixture.ico"), [(16, 16), (32, 32)])
        saved = os.path.join(home, "saved as new.ico")

        # Started in the folder of the icon, with a relative name, as from a terminal.
        with started([program, "fixture.ico"], work, env, "fixture.ico") as (app, main_window):
            save_as(main_window, saved)

            listing = subprocess.run(["icotool", "-l", saved], check=True, capture_output=True, text=True).stdout
            sizes = sorted(int(line.split("--width=")[1].split()[0]) for line in listing.splitlines())
            if sizes != [16, 32]:
                sys.exit(f"icotool lists {listing!r}")
            with Image.open(saved) as icon:
                icon.size = (32, 32)
                icon.load()
                got = icon.convert("RGBA")
                for point in [(0, 0), (5, 5), (20, 5), (5, 20), (20, 20)]:
                    if got.getpixel(point) != fixture.getpixel(point):
                        sys.exit(f"pixel {point}: saved {got.getpixel(point)}, opened {fixture.getpixel(point)}")

            close_window(app, main_window)
        settings = os.path.join(home, "settings", "settings.reg")
        if "Last working folder" not in open(settings, encoding="utf-8").read():
            sys.exit("the settings were not written on exit")
    print("saved and read back")


if __name__ == "__main__":
    main()
