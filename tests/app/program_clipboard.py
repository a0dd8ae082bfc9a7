#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server with its own settings.
  copy-new:  select part of an icon with the mouse, copy it, paste it as a new image through the
             Edit menu, save, and count the images with icotool; the copy is also read back as
             PNG by another program (xclip).
  xclip-png: another program (xclip) puts a PNG on the clipboard; Paste floats it at the
             image's top-left corner; the saved icon holds its pixels.
  xclip-large-gif: another program (xclip) puts a GIF of 1600 x 1000 pixels on the clipboard,
             too large to hand over at once (it comes in pieces); Paste opens the import window
             on it, read by the program's own GIF reader.
The menus are used throughout (their items sit where the built-in texts put them).
Run under xvfb-run; arguments: the program and the case."""

import io
import os
import subprocess
import sys
import time

from PIL import Image

from xprogram import (choose, clipboard_targets, close_window, geometry, make_fixture, new_home, run, save_and_read,
                      started, wait_for, window_named, xdotool)

# Where the menus' titles and the items used sit in the window.
FILE_MENU, SAVE_OBJECT = (22, 34), (79, 212)
EDIT_MENU, COPY, PASTE, PASTE_AS_NEW_IMAGE = (59, 34), (87, 100), (88, 144), (130, 166)
DRAW_MENU, SELECT_TOOL = (101, 34), (173, 434)
RED = (200, 40, 90, 255)
RED_SPAN = (2, 16)  # the red quadrant's columns and rows in the fixture
DIB_MIME = "application/x-quindel-nemi-dib"


def find_canvas():
    """The screen position of image pixel (0, 0) and the canvas's scale, from where the red
    quadrant shows: its widest red run on screen is the canvas's (the strip's thumbnail is small);
    None while the canvas does not show it."""
    shot = Image.open(io.BytesIO(run("import", "-window", "root", "png:-"))).convert("RGB")
    pixels, (width, height) = shot.load(), shot.size
    best = (0, 0, 0)  # run length, x, first row
    for y in range(height):
        x = 0
        while x < width:
            if pixels[x, y] != RED[:3]:
                x += 1
                continue
            start = x
            while x < width and pixels[x, y] == RED[:3]:
                x += 1
            if x - start > best[0]:
                best = (x - start, start, y)
    span = RED_SPAN[1] - RED_SPAN[0]
    if best[0] < span:
        return None
    scale = best[0] / span
    return best[1] - RED_SPAN[0] * scale, best[2] - RED_SPAN[0] * scale, scale


def on_screen(canvas, x, y):
    left, top, scale = canvas
    return int(left + (x + 0.5) * scale), int(top + (y + 0.5) * scale)


def copy_and_paste_as_new_image(origin, path, window):
    canvas = wait_for("the icon on the canvas", find_canvas)
    choose(origin, DRAW_MENU, SELECT_TOOL)
    # Image pixels 3..10 by 4..9, inside the red quadrant: an 8 x 6 selection.
    xdotool("mousemove", *on_screen(canvas, 3, 4))
    xdotool("mousedown", 1)
    for step in range(1, 5):
        xdotool("mousemove", *on_screen(canvas, 3 + step * 7 // 4, 4 + step * 5 // 4))
        time.sleep(0.05)  # paces the drag: motion events sent at once may reach the canvas as one
    xdotool("mouseup", 1)
    choose(origin, EDIT_MENU, COPY)

    # Other programs read the copy as PNG, with its alpha.
    targets = wait_for("the copy on the clipboard", clipboard_targets)
    if "image/png" not in targets or DIB_MIME not in targets:
        sys.exit(f"the clipboard offers {targets}")
    copied = Image.open(io.BytesIO(run("xclip", "-selection", "clipboard", "-t", "image/png", "-o"))).convert("RGBA")
    if copied.size != (8, 6) or set(copied.getdata()) != {RED}:
        sys.exit(f"xclip reads a {copied.size} picture of {set(copied.getdata())}")

    choose(origin, EDIT_MENU, PASTE_AS_NEW_IMAGE)
    images = save_and_read(origin, FILE_MENU, SAVE_OBJECT, path, window)
    sizes = sorted(image.size for image in images)
    if sizes != [(8, 6), (32, 32)]:
        sys.exit(f"the saved icon holds images of {sizes}")
    pasted = next(image for image in images if image.size == (8, 6))
    if set(pasted.getdata()) != {RED}:
        sys.exit(f"the new image holds {set(pasted.getdata())}")


def paste_png_of_another_program(origin, path, window, home, fixture):
    picture = Image.new("RGBA", (6, 5))
    for x in range(6):
        for y in range(5):
            picture.putpixel((x, y), (x * 40, y * 50, 100 + x, 255))
    png = os.path.join(home, "other.png")
    picture.save(png)
    # xclip serves the clipboard until it is ended.
    server = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png])
    try:
        wait_for("the picture on the clipboard", lambda: "image/png" in clipboard_targets())
        choose(origin, EDIT_MENU, PASTE)
        images = save_and_read(origin, FILE_MENU, SAVE_OBJECT, path, window)
    finally:
        server.kill()
        server.wait()
    if len(images) != 1 or images[0].size != (32, 32):
        sys.exit(f"the saved icon holds {[image.size for image in images]}")
    saved = images[0]
    for x in range(6):
        for y in range(5):
            if saved.getpixel((x, y)) != picture.getpixel((x, y)):
                sys.exit(f"pixel {x},{y}: saved {saved.getpixel((x, y))}, pasted {picture.getpixel((x, y))}")
    if saved.getpixel((10, 10)) != fixture.getpixel((10, 10)):
        sys.exit(f"pixel 10,10 changed to {saved.getpixel((10, 10))}")


MARKER = (10, 200, 30)


def marker_pixels(window):
    """How many pixels of the window show the GIF's marker colour."""
    with Image.open(io.BytesIO(run("import", "-window", str(window), "png:-"))) as shot:
        return sum(1 for p in shot.convert("RGB").getdata() if p == MARKER)


def paste_large_gif_of_another_program(origin, home):
    # Noise, which no compression makes small, with a block of the marker at the top left.
    random = __import__("random").Random(7)
    picture = Image.new("P", (1600, 1000))
    picture.putpalette(list(MARKER) + [random.randrange(256) for _ in range(255 * 3)])
    picture.putdata([random.randrange(1, 256) for _ in range(1600 * 1000)])
    picture.paste(0, (0, 0, 100, 100))
    gif = os.path.join(home, "other.gif")
    picture.save(gif)
    if os.path.getsize(gif) < 1 << 20:
        sys.exit(f"the GIF is small enough to hand over at once: {os.path.getsize(gif)} bytes")
    server = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/gif", "-i", gif])
    try:
        wait_for("the picture on the clipboard", lambda: "image/gif" in clipboard_targets())
        choose(origin, EDIT_MENU, PASTE)
        dialog = wait_for("the import window", window_named("Import from image"))
        wait_for("the GIF in the import window", lambda: marker_pixels(dialog) >= 50 * 50)
        xdotool("windowfocus", "--sync", dialog)
        xdotool("key", "Escape")
        wait_for("the import window to close", lambda: not window_named("Import from image")())
    finally:
        server.kill()
        server.wait()


def main():
    program, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    with new_home() as (home, env):
        path = os.path.join(home, "fixture.ico")
        fixture = make_fixture(path, [(32, 32)])
        with started([program, path], home, env, "fixture.ico") as (app, window):
            origin = geometry(window)[:2]
            if case == "copy-new":
                copy_and_paste_as_new_image(origin, path, window)
            elif case == "xclip-large-gif":
                paste_large_gif_of_another_program(origin, home)
            else:
                paste_png_of_another_program(origin, path, window, home, fixture)
            close_window(app, window)
    print(f"{case}: done")


if __name__ == "__main__":
    main()
