#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server with its own settings.
  clipboard: another program (xclip) puts a 200 x 150 PNG on the clipboard; Paste opens the
             import window; the user draws an area over the picture, picks 32 x 32 from the
             Set size button, presses OK and saves; the new image is what our resampler makes
             of that area.
  browser:   the user opens a PNG of a folder that also holds a photograph (a real JPEG); the
             import window lists the folder; the user picks the photograph in the list, draws
             an area over it, presses OK and saves; the new image is what our reader and
             resampler make of that area.
  together:  the user picks a PNG and an icon together in the open dialog; the import window
             opens on the PNG and its OK adds the picture's image; the icon then joins the
             document instead of replacing it, and the saved icon holds all three images.
  damaged:   the user opens a PNG cut short: a warning comes up over the import window, whose
             OK then takes nothing (the window stays, and shows the next picture picked); picking
             the damaged file again in the list warns again and OK again takes nothing; a GIF cut
             short picked in the list warns that it is damaged too; the picture picked last is
             cut, and the saved icon holds the fixture and that cut only.
  photo:     the user opens a 12-megapixel photograph (4000 x 3000, a real JPEG); the import
             window shows it at its own size, one screen pixel a picture pixel; the user draws an
             area over it, presses OK and saves; the new image is what our reader and resampler
             make of that area of the whole photograph.
Run under xvfb-run; arguments: the program, the cut predictor and the case."""

import io
import os
import subprocess
import sys
import time

from PIL import Image

from xprogram import (choose, clipboard_targets, clipboard_text, close_window, geometry, make_fixture, message_box,
                      new_home, new_window, open_with_dialog, poll, run, save_and_read, started, visible_windows,
                      wait_for, window_named, xdotool)

EDIT_MENU, PASTE = (59, 34), (88, 144)
FILE_MENU, SAVE_OBJECT = (22, 34), (79, 212)
MARKER = (255, 0, 255)  # a square of the pictures, found on the screen
MARKER_AT, MARKER_SIDE = 16, 16
PROBE = (100, 75)  # a picture pixel outside the marker, whose colour tells the pictures apart
# Controls of the import window in dialog units from its right and top edges, or its right and
# bottom edges (x pixels = x * 6 / 4, y pixels = y * 13 / 8): they stay there however large
# the window opens.
SET_SIZE = (480 - 447, 80 + 7)
OK_BUTTON = (480 - 394, 296 - 281)
FILE_LIST = (30, 156)  # the list's first row, from the left and top edges
AREA = (20, 30, 120, 90)  # left, top, right, bottom in picture pixels
LEVEL = 0.7  # the filter a new user finds set


def from_top_right(window, units):
    x, y, width, _ = geometry(window)
    return x + width - units[0] * 6 // 4, y + units[1] * 13 // 8


def from_bottom_right(window, units):
    x, y, width, height = geometry(window)
    return x + width - units[0] * 6 // 4, y + height - units[1] * 13 // 8


def from_top_left(window, units):
    x, y, _, _ = geometry(window)
    return x + units[0] * 6 // 4, y + units[1] * 13 // 8


def click(point):
    xdotool("mousemove", *point)
    xdotool("click", 1)


def mapped_windows():
    """Visible windows, with those that have no name: a menu's."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True, text=True).stdout
    return [int(w) for w in out.split()]


def near(pixel, colour):
    # A photograph's reader does not give the exact colours back.
    return all(abs(a - b) < 40 for a, b in zip(pixel, colour))


def shown_picture(dialog, colour):
    """The screen position of pixel (0, 0) of the test picture of colour once the import window
    shows it, else None. Only the window itself is looked at: the colour toolbar has a swatch
    of the marker's colour. The marker is found by the middle of the pixels well inside it,
    where a photograph's bleeding edges do not move it."""
    shot = Image.open(io.BytesIO(run("import", "-window", dialog, "png:-"))).convert("RGB")
    pixels, (width, height) = shot.load(), shot.size
    inside = [(x, y) for y in range(4, height - 4) for x in range(4, width - 4)
              if near(pixels[x, y], MARKER)
              and all(near(pixels[x + dx, y + dy], MARKER) for dx in (-4, 4) for dy in (-4, 4))]
    if not inside:
        return None
    middle = MARKER_AT + (MARKER_SIDE - 1) / 2
    left = round(sum(x for x, _ in inside) / len(inside) - middle)
    top = round(sum(y for _, y in inside) / len(inside) - middle)
    if not (0 <= left + PROBE[0] < width and 0 <= top + PROBE[1] < height):
        return None
    if not near(pixels[left + PROBE[0], top + PROBE[1]], (PROBE[0] * 255 // 199, PROBE[1] * 255 // 149, colour)):
        return None
    x, y, _, _ = geometry(dialog)
    return x + left, y + top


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


def drag(start, end, corner):
    """Drags from start to end, picture pixels of the picture shown with its pixel (0, 0) at corner."""
    xdotool("mousemove", corner[0] + start[0], corner[1] + start[1])
    xdotool("mousedown", 1)
    for step in range(1, 6):
        xdotool("mousemove", corner[0] + start[0] + (end[0] - start[0]) * step // 5,
                corner[1] + start[1] + (end[1] - start[1]) * step // 5)
        time.sleep(0.05)  # paces the drag: motion events sent at once may reach the window as one
    xdotool("mouseup", 1)


def set_size_and_ok(dialog):
    """Picks 32 x 32 from the Set size button and presses OK."""
    before = set(mapped_windows())
    click(from_top_right(dialog, SET_SIZE))
    menu = wait_for("the Set size menu", lambda: next((w for w in mapped_windows() if w not in before), None))
    xdotool("key", "Down", "Down", "Down", "Return")  # "32 x 32"
    wait_for("the Set size menu to close", lambda: menu not in mapped_windows())
    click(from_bottom_right(dialog, OK_BUTTON))
    wait_for("the import window to close", lambda: dialog not in visible_windows())


def cut_area_and_ok(dialog, corner):
    """Draws AREA over the picture shown with its pixel (0, 0) at corner, picks 32 x 32 and
    presses OK."""
    # The whole picture is selected: a drag from inside draws a new area.
    drag(AREA[:2], AREA[2:], corner)
    set_size_and_ok(dialog)


def check_new_image(home, path, origin, window, predictor, source, area=AREA):
    """Saves; the icon holds the fixture and the new image, which is what our resampler makes of
    area (left, top, right, bottom) of the picture at source."""
    images = save_and_read(origin, FILE_MENU, SAVE_OBJECT, path, window)
    if len(images) != 2:
        sys.exit(f"the saved icon holds {[image.size for image in images]}")
    predicted_path = os.path.join(home, "predicted.png")
    run(predictor, source, *area, 32, 32, 1, LEVEL, predicted_path)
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


def paste_into_import_window(origin, home, cut):
    """Another program (xclip) puts the test picture of colour 128 on the clipboard; Paste opens
    the import window, and cut(dialog, corner) works in it, corner the screen position of the
    picture's pixel (0, 0). Returns the picture's path."""
    png = os.path.join(home, "picture.png")
    test_picture(128).save(png)
    server = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png])
    try:
        wait_for("the picture on the clipboard", lambda: "image/png" in clipboard_targets())
        choose(origin, EDIT_MENU, PASTE)
        dialog = wait_for("the import window", window_named("Import from image"))
        corner = wait_for("the picture in the import window", lambda: shown_picture(dialog, 128))
        cut(dialog, corner)
    finally:
        server.kill()
        server.wait()
    return png


def pick_photograph_in_folder(origin, home, path, window, predictor):
    folder = os.path.join(home, "pictures")
    os.mkdir(folder)
    test_picture(30).save(os.path.join(folder, "first.png"))
    photograph = os.path.join(folder, "photograph.jpg")
    test_picture(200).convert("RGB").save(photograph, quality=95)
    with open(os.path.join(folder, "notes.txt"), "w") as notes:
        notes.write("not a picture")
    open_with_dialog(window, os.path.join(folder, "first.png"))
    dialog = wait_for("the import window", window_named("Import from image"))
    wait_for("the opened picture in the import window", lambda: shown_picture(dialog, 30))

    def pick_photograph():
        # The list holds the folder's pictures once the scan has listed them, the opened one
        # first: the next row is the photograph. Clicked again only after a while, so that two
        # clicks are never taken for a double click.
        click(from_top_left(dialog, FILE_LIST))
        xdotool("key", "Down")
        return poll(lambda: shown_picture(dialog, 200), 2)

    corner = wait_for("the photograph in the import window", pick_photograph)
    cut_area_and_ok(dialog, corner)
    check_new_image(home, path, origin, window, predictor, photograph)


def photograph_at_its_own_size(origin, home, path, window, predictor):
    photograph = os.path.join(home, "photograph.jpg")
    picture = Image.new("RGB", (4000, 3000), (128, 128, 128))
    picture.paste(test_picture(200).convert("RGB"), (0, 0))
    picture.save(photograph, quality=95)
    open_with_dialog(window, photograph)
    # The window shows once the photograph is read, which takes seconds in a sanitizer build on a
    # busy machine.
    dialog = poll(window_named("Import from image"), 90) or sys.exit("timed out waiting for the import window")
    # Shown smaller, the marker would be too small to be found.
    corner = wait_for("the photograph at its own size in the import window", lambda: shown_picture(dialog, 200))
    cut_area_and_ok(dialog, corner)
    check_new_image(home, path, origin, window, predictor, photograph)


def answer_warning(main_window):
    box = wait_for("the warning", message_box(main_window))
    xdotool("windowfocus", "--sync", box)
    xdotool("key", "Return")
    wait_for("the warning to close", lambda: box not in visible_windows())


def damaged_picture_takes_nothing(origin, home, path, window, predictor):
    folder = os.path.join(home, "pictures")
    os.mkdir(folder)
    damaged = os.path.join(folder, "a-damaged.png")
    test_picture(200).save(damaged)
    with open(damaged, "r+b") as cut:
        cut.truncate(os.path.getsize(damaged) // 2)
    good = os.path.join(folder, "b-good.png")
    test_picture(30).save(good)
    cut_gif = os.path.join(folder, "c-cut.gif")
    test_picture(60).convert("RGB").save(cut_gif)
    with open(cut_gif, "r+b") as cut:
        cut.truncate(os.path.getsize(cut_gif) * 2 // 3)
    open_with_dialog(window, damaged)
    answer_warning(window)
    dialog = wait_for("the import window", window_named("Import from image"))
    ok = from_bottom_right(dialog, OK_BUTTON)

    def pick_next():
        # The damaged file is the list's first row; the next one is the good picture.
        click(from_top_left(dialog, FILE_LIST))
        xdotool("key", "Down")
        return poll(lambda: shown_picture(dialog, 30), 2)

    # OK with nothing shown takes nothing: the window is still there to show the good picture.
    click(ok)
    wait_for("the good picture in the import window after OK", pick_next)
    # The damaged file picked again: a warning, and OK takes nothing, not the picture before it.
    xdotool("key", "Up")
    answer_warning(window)
    click(ok)
    corner = wait_for("the good picture in the import window after OK", pick_next)
    # A GIF cut short shows the rows read, and a warning says the file is damaged; then the good
    # picture again.
    xdotool("key", "Down")
    answer_warning(window)
    xdotool("key", "Up")
    corner = wait_for("the good picture in the import window again", lambda: poll(lambda: shown_picture(dialog, 30), 2))
    cut_area_and_ok(dialog, corner)
    check_new_image(home, path, origin, window, predictor, good)


def picture_and_icon_together(origin, home, path, window):
    picture = os.path.join(home, "picture.png")
    test_picture(30).save(picture)
    icon = os.path.join(home, "small.ico")
    make_fixture(icon, [(16, 16)])
    xdotool("windowfocus", "--sync", window)
    before = set(visible_windows())
    xdotool("key", "F3")
    chooser = new_window("the open dialog", before, 200)
    xdotool("windowfocus", "--sync", chooser)
    # The dialog lists icons, cursors and animated cursors first: its last type, all files,
    # lists the picture too, so that both names typed next are picked in its list. The type
    # box follows the name box. The dialog lists anew once it has handled the keys: a word
    # copied from the name box through the clipboard tells that it has.
    xdotool("key", "Tab", "End", "shift+Tab", "ctrl+a")
    xdotool("type", "--delay", "10", "listed")
    xdotool("key", "ctrl+a", "ctrl+c")
    wait_for("the dialog to handle the keys", lambda: clipboard_text() == "listed")
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "10", f'"{os.path.basename(picture)}" "{os.path.basename(icon)}"')
    xdotool("key", "Return")
    dialog = wait_for("the import window", window_named("Import from image"))
    wait_for("the picture in the import window", lambda: shown_picture(dialog, 30))
    click(from_bottom_right(dialog, OK_BUTTON))
    wait_for("the import window to close", lambda: dialog not in visible_windows())
    images = save_and_read(origin, FILE_MENU, SAVE_OBJECT, path, window)
    sizes = sorted(image.size for image in images)
    if sizes != [(16, 16), (32, 32), (32, 32)]:
        sys.exit(f"the saved icon holds {sizes}, not the fixture, the picture's image and the icon's")


def main():
    program, predictor, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    with new_home() as (home, env):
        path = os.path.join(home, "fixture.ico")
        make_fixture(path, [(32, 32)])
        with started([program, path], home, env, "fixture.ico") as (app, window):
            origin = geometry(window)[:2]
            if case == "clipboard":
                png = paste_into_import_window(origin, home, cut_area_and_ok)
                check_new_image(home, path, origin, window, predictor, png)
            elif case == "together":
                picture_and_icon_together(origin, home, path, window)
            elif case == "damaged":
                damaged_picture_takes_nothing(origin, home, path, window, predictor)
            elif case == "photo":
                photograph_at_its_own_size(origin, home, path, window, predictor)
            else:
                pick_photograph_in_folder(origin, home, path, window, predictor)
            close_window(app, window)
    print(f"{case}: done")


if __name__ == "__main__":
    main()
