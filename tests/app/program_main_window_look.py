#!/usr/bin/python3
"""Tried as a new user would: the real program, started for the first time on a real X server
with an animated cursor, shows its menu bar in the interface colours to its right end (the "Help"
title paints the rest of the bar), and the animation's preview, which shows no frame before it is
started, on the controls colour inside a border sunken from it. Run under xvfb-run; argument:
the program."""

import os
import subprocess
import sys

from PIL import Image

from program_ani_preview import write_animation
from xprogram import close_window, new_home, settle, started

# The first start's interface colours: "Top color" 0xEAEAEA and "Controls color" 0xF1D8C0
# (red in the low byte).
BAR = (0xEA - 8, 0xEA - 8, 0xEA - 8)  # the bar's background: the top colour 8 levels darker
CONTROLS = (0xC0, 0xD8, 0xF1)
SUNKEN = tuple(c - 48 for c in CONTROLS)  # the border's top and left edges
BAR_Y = 35  # the menu bar's row, below the caption


def preview_corner(picture):
    """The top-left corner of the preview in the lower right of the window, where it stands
    beside the strip: the border's top and left edges meeting, the controls colour inside."""
    width, height = picture.size
    for y in range(height // 2, height - 2):
        for x in range(width // 2, width - 2):
            if (picture.getpixel((x, y)) == SUNKEN and picture.getpixel((x + 1, y)) == SUNKEN
                    and picture.getpixel((x, y + 1)) == SUNKEN and picture.getpixel((x + 1, y + 1)) == CONTROLS
                    and picture.getpixel((x + 2, y + 2)) == CONTROLS
                    and picture.getpixel((x - 1, y)) != SUNKEN and picture.getpixel((x, y - 1)) != SUNKEN):
                return x, y
    return None


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        path = os.path.join(home, "spin.ani")
        write_animation(path, [10, 10, 10])
        with started([program, path], home, env, "spin.ani") as (app, main_window):
            settle(main_window)
            shot = os.path.join(home, "main.png")
            subprocess.run(["import", "-window", str(main_window), shot], check=True)
            with Image.open(shot) as picture:
                picture = picture.convert("RGB")
                width, height = picture.size
                bar = picture.getpixel((width - 12, BAR_Y))
                preview = preview_corner(picture)
            seen = {
                "the end of the menu bar": (bar, BAR),
                "the empty preview on the controls colour in its sunken border": (preview is not None, True),
            }
            for what, (shown, expected) in seen.items():
                if shown != expected:
                    sys.exit(f"{what} shows {shown}, not {expected}")
            close_window(app, main_window)
    print("the menu bar and the preview without a frame are in the interface colours")


if __name__ == "__main__":
    main()
