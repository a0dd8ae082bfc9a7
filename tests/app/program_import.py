#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server with its own settings.
  clipboard: another program (xclip) puts a 200 x 150 PNG on the clipboard; Paste opens the
             import window; the user draws an area over the picture, picks 32 x 32 from the
             Set size button, presses OK and saves; the new image is what our resampler makes
             of that area.
Run under xvfb-run; arguments: the program, the cut predictor and the case."""

import io
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

from xprogram import (choose, close_window, geometry, make_fixture, program_env, run, running, save_and_read,
                      visible_windows, wait_for, window_named, xdotool)

EDIT_MENU, PASTE = (59, 34), (88, 144)
FILE_MENU, SAVE_OBJECT = (22, 34), (79, 212)
MARKER = (255, 0, 255)  # a square of the pictures, found on the screen
MARKER_AT, MARKER_SIDE = 16, 16
# Controls of the import window in dialog units from its right and top edges, or its right and
# bottom edges (x pixels = x * 6 / 4, y pixels = y * 13 / 8): they stay there however large
# the window opens.
SET_SIZE = (480 - 447, 80 + 7)
OK_BUTTON = (480 - 394, 296 - 281)
AREA = (20, 30, 120, 90)  # left, top, right, bottom in picture pixels
LEVEL = 0.7  # the filter a new user finds set


def from_top_right(window, units):
    x, y, width, _ = geometry(window)
    return x + width - units[0] * 6 // 4, y + units[1] * 13 // 8


def from_bottom_right(window, units):
    x, y, width, height = geometry(window)
    return x + width - units[0] * 6 // 4, y + height - units[1] * 13 // 8


def click(point):
    xdotool("mousemove", *point)
    xdotool("click", 1)
    time.sleep(0.4)


def near_marker(pixel):
    return pixel == MARKER


def find_marker():
    """The screen position of picture pixel (0, 0), from the marker's top-left corner."""
    shot = Image.open(io.BytesIO(run("import", "-window", "root", "png:-"))).convert("RGB")
    pixels, (width, height) = shot.load(), shot.size
    for y in range(height - 4):
        for x in range(width - 4):
            if near_marker(pixels[x, y]) and near_marker(pixels[x + 4, y + 4]):
                return x - MARKER_AT, y - MARKER_AT
    return None


def test_picture(colour):
    """A picture with a gradient over its width, another colour over its height, and the marker."""
    picture = Image.new("RGBA", (200, 150))
    for x in range(200):
        for y in range(150):
            picture.putpixel((x, y), (x * 255 // 199, y * 255 // 149, colour, 255))
    for x in range(MARKER_AT, MARKER_AT + MARKER_SIDE):
        for y in range(MARKER_AT, MARKER_AT + MARKER_SIDE):
            picture.putpixel((x, y), MARKER + (255,))
    return picture


def cut_area_and_ok(dialog):
    """Draws AREA over the picture shown, picks 32 x 32 and presses OK."""
    corner = wait_for("the picture in the import window", find_marker)
    # The whole picture is selected: a drag from inside draws a new area.
    xdotool("mousemove", corner[0] + AREA[0], corner[1] + AREA[1])
    xdotool("mousedown", 1)
    for step in range(1, 6):
        xdotool("mousemove", corner[0] + AREA[0] + (AREA[2] - AREA[0]) * step // 5,
                corner[1] + AREA[1] + (AREA[3] - AREA[1]) * step // 5)
        time.sleep(0.05)
    xdotool("mouseup", 1)
    time.sleep(0.3)
    click(from_top_right(dialog, SET_SIZE))
    xdotool("key", "Down", "Down", "Down", "Return")  # "32 x 32"
    time.sleep(0.3)
    click(from_bottom_right(dialog, OK_BUTTON))
    wait_for("the import window to close", lambda: dialog not in visible_windows())


def check_new_image(home, path, origin, window, predictor, source):
    images = save_and_read(origin, FILE_MENU, SAVE_OBJECT, path, window)
    if len(images) != 2:
        sys.exit(f"the saved icon holds {[image.size for image in images]}")
    predicted_path = os.path.join(home, "predicted.png")
    run(predictor, source, *AREA, 32, 32, 1, LEVEL, predicted_path)
    with Image.open(predicted_path) as predicted:
        # The icon's images in the order icotool lists them: the fixture first.
        compare(images[1], predicted.convert("RGBA"))


def compare(saved, predicted):
    if saved.size != predicted.size:
        sys.exit(f"the new image is {saved.size}, our resampler makes {predicted.size}")
    for y in range(saved.size[1]):
        for x in range(saved.size[0]):
            a, b = saved.getpixel((x, y)), predicted.getpixel((x, y))
            # A transparent pixel's colour is not kept by every writer.
            if a != b and not (a[3] == 0 and b[3] == 0):
                sys.exit(f"pixel {x},{y}: saved {a}, our resampler {b}")


def paste_into_import_window(origin, home, path, window, predictor):
    png = os.path.join(home, "picture.png")
    test_picture(128).save(png)
    server = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png])
    try:
        time.sleep(0.5)
        choose(origin, EDIT_MENU, PASTE)
        dialog = wait_for("the import window", window_named("Import from image"))
        time.sleep(1.0)
        cut_area_and_ok(dialog)
    finally:
        server.kill()
        server.wait()
    check_new_image(home, path, origin, window, predictor, png)


def main():
    program, predictor, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home)
        path = os.path.join(home, "fixture.ico")
        make_fixture(path, [(32, 32)])
        with running([program, path], home, env) as app:
            window = wait_for("the main window", window_named("fixture.ico"))
            origin = geometry(window)[:2]
            time.sleep(1.0)
            if case == "clipboard":
                paste_into_import_window(origin, home, path, window, predictor)
            close_window(app, window)
    print(f"{case}: done")


if __name__ == "__main__":
    main()
