#!/usr/bin/python3
"""Tried as a new user would: in the real program on a real X server the user opens an icon, clicks
one of the colour toolbar's swatches and types a colour into the popup's hexadecimal field.
- brush: the first brush swatch's colour fills the icon's top-left quadrant with the fill tool and
  is saved. The saved quadrant must be that colour, the other quadrants as they were.
- background: the edit area's background swatch. One click opens one popup, and once it is
  accepted the swatch and the canvas around the image show the colour.
- strip: a double click on the image strip opens the popup 10 pixels right of and below the
  strip's top-left corner; once it is accepted the strip shows the colour behind the current image.
Run under xvfb-run; arguments: the program, then the case (brush when none is given)."""

import io
import os
import subprocess
import sys

from PIL import Image

from xprogram import (CANVAS_AT, CANVAS_LESS, SAVE_BUTTON, click, close_window, focused, geometry, make_fixture,
                      mapped_windows, new_home, new_mapped_window, new_window, shown_colour, started, visible_windows,
                      wait_for, window_named, xdotool)

# The colour toolbar is laid out at 96 DPI in 72 x 125 dialog units (108 x 203 pixels); its
# swatches keep their distance to the bottom edge and stretch with the width. The first brush
# swatch is at dialog units (12, 74) and 48 x 10, the background swatch at (2, 115) and 68 x 8.
TOOLBAR_SIZE = (108, 203)
SWATCH_LEFT = 18
SWATCH_CENTRE_FROM_BOTTOM = 203 - 128
BACKGROUND_LEFT = 3
BACKGROUND_WIDTH = 102
BACKGROUND_CENTRE_FROM_BOTTOM = 203 - 193
# Tab from the popup's palette: mode button, the three components, then the hexadecimal field.
TABS_TO_HEX = 5
CHOSEN = (0x33, 0x66, 0xCC)
BACKGROUND = (0xCC, 0x33, 0x99)
POPUP_LEAST_HEIGHT = 100
# The image strip's top-left corner in the window at its first-start size, and the popup's offset.
STRIP_AT = (446, 104)
STRIP_POPUP_OFFSET = 10
STRIP_COLOUR = (0x22, 0xAA, 0x55)
# The fill tool's button in the tool column: row 4, column 1, buttons 24 pixels apart from (3, 104).
FILL_BUTTON = (3 + 24 + 12, 104 + 4 * 24 + 12)


def shown_line(x, y, width):
    """The colours the screen shows on a line of width pixels from (x, y) to the right."""
    shot = subprocess.run(["import", "-window", "root", "-crop", f"{width}x1+{x}+{y}", "png:-"],
                          check=True, capture_output=True).stdout
    with Image.open(io.BytesIO(shot)) as image:
        return list(image.convert("RGB").getdata())


def choose_in_popup(at, colour, clicks=1, popup_at=None):
    """Clicks at (twice for a double click), then types colour into the popup that opens and
    accepts it: the popup. With popup_at, the popup must open with its top-left corner there."""
    before = set(mapped_windows())
    if clicks == 1:
        click(at)
    else:
        xdotool("mousemove", *at)
        xdotool("click", "--repeat", clicks, "--delay", 80, 1)
    popup = wait_for("the colour popup", new_mapped_window(before, high=POPUP_LEAST_HEIGHT))
    if popup_at and tuple(geometry(popup)[:2]) != popup_at:
        sys.exit(f"the popup opened at {tuple(geometry(popup)[:2])}, not at {popup_at}")
    wait_for("the popup to take the keys", focused(popup))
    for _ in range(TABS_TO_HEX):
        xdotool("key", "Tab")
    xdotool("type", "--delay", "20", "%02X%02X%02X" % colour)
    xdotool("key", "Return")
    wait_for("the popup to close", lambda: popup not in mapped_windows())
    return before | {popup}


def fill_and_save(program):
    with new_home() as (home, env):
        target = os.path.join(home, "quadrants.ico")
        original = make_fixture(target, [(32, 32)])
        before_save = os.stat(target).st_mtime_ns
        with started([program, target], home, env, "quadrants.ico") as (app, main_window):
            toolbar = wait_for("the colour toolbar", window_named("Color"))
            tx, ty, tw, th = geometry(toolbar)
            swatch_width = 72 + tw - TOOLBAR_SIZE[0]
            choose_in_popup((tx + SWATCH_LEFT + swatch_width // 2, ty + th - SWATCH_CENTRE_FROM_BOTTOM), CHOSEN)
            x, y, width, height = geometry(main_window)
            view = (width - CANVAS_LESS[0], height - CANVAS_LESS[1])
            # The image fills most of the view at its centre: a fifth of the view's smaller side up
            # and left of the centre is inside the top-left quadrant.
            inset = min(view) // 5
            # The tool button takes its click before the canvas gets the next: the program handles
            # them in order.
            click((x + FILL_BUTTON[0], y + FILL_BUTTON[1]))
            target_point = (x + CANVAS_AT[0] + view[0] // 2 - inset, y + CANVAS_AT[1] + view[1] // 2 - inset)
            click(target_point)
            # On a busy machine the fill shows a while later: the save waits until the canvas shows it.
            wait_for("the fill on the canvas", lambda: shown_colour(target_point) == CHOSEN)

            shown = set(visible_windows())
            click((x + SAVE_BUTTON[0], y + SAVE_BUTTON[1]))
            question = new_window("the save question", shown)
            xdotool("windowfocus", "--sync", question)
            xdotool("key", "Return")
            # The save writes a temporary file and renames it over the icon: a new time stamp is the
            # whole new file.
            wait_for("the saved file", lambda: os.stat(target).st_mtime_ns != before_save)
            with Image.open(target) as icon:
                got = icon.convert("RGBA")
            for point, expected in (((8, 8), CHOSEN + (255,)), ((24, 8), original.getpixel((24, 8))),
                                    ((8, 24), original.getpixel((8, 24))), ((0, 0), original.getpixel((0, 0)))):
                if got.getpixel(point) != expected:
                    sys.exit(f"pixel {point}: saved {got.getpixel(point)}, expected {expected} "
                             f"(the colour chosen in the popup is {CHOSEN})")
            close_window(app, main_window)
    print("chosen in the popup, filled and saved")


def background(program):
    with new_home() as (home, env):
        target = os.path.join(home, "quadrants.ico")
        make_fixture(target, [(32, 32)])
        with started([program, target], home, env, "quadrants.ico") as (app, main_window):
            toolbar = wait_for("the colour toolbar", window_named("Color"))
            tx, ty, tw, th = geometry(toolbar)
            width = BACKGROUND_WIDTH + tw - TOOLBAR_SIZE[0]
            centre_y = ty + th - BACKGROUND_CENTRE_FROM_BOTTOM
            seen = choose_in_popup((tx + BACKGROUND_LEFT + width // 2, centre_y), BACKGROUND)
            x, y, view_width, view_height = geometry(main_window)
            view = (view_width - CANVAS_LESS[0], view_height - CANVAS_LESS[1])
            # The icon's transparent edge shows the background: the line through the view's middle
            # crosses it.
            middle = (x + CANVAS_AT[0], y + CANVAS_AT[1] + view[1] // 2, view[0])
            wait_for("the canvas background", lambda: BACKGROUND in shown_line(*middle))
            # The swatch's face beside its text.
            wait_for("the background swatch", lambda: shown_colour((tx + BACKGROUND_LEFT + 4, centre_y)) == BACKGROUND)
            # A tool tip may come up under the pointer; a popup is a good deal taller.
            other = new_mapped_window(seen, high=POPUP_LEAST_HEIGHT)()
            if other:
                sys.exit(f"a second popup opened after the first: window {other}")
            close_window(app, main_window)
    print("one popup, and the swatch and the canvas show the background chosen")


def strip(program):
    with new_home() as (home, env):
        with started([program], home, env, "Quindel Nemi") as (app, main_window):
            x, y, _, _ = geometry(main_window)
            corner = (x + STRIP_AT[0], y + STRIP_AT[1])
            choose_in_popup((corner[0] + 20, corner[1] + 20), STRIP_COLOUR, clicks=2,
                            popup_at=(corner[0] + STRIP_POPUP_OFFSET, corner[1] + STRIP_POPUP_OFFSET))
            # The new icon's one image is transparent: its whole cell shows the colour, inside the
            # black frame of the current image.
            wait_for("the strip's new colour", lambda: shown_colour((corner[0] + 4, corner[1] + 4)) == STRIP_COLOUR)
            close_window(app, main_window)
    print("the popup opened on the strip, and the strip shows the colour chosen")


def main():
    program = os.path.abspath(sys.argv[1])
    case = sys.argv[2] if len(sys.argv) > 2 else "brush"
    {"brush": fill_and_save, "background": background, "strip": strip}[case](program)


if __name__ == "__main__":
    main()
