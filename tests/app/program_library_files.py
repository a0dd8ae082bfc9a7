#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens, with the library
toolbar, an executable whose icon windres took as PNG images (as Pillow writes them) and whose
mode is 0750; the user clears the open image (Alt+C) and saves the library: Yes to the question
writes the icon into the executable, which wrestool and icotool read back with the cleared image,
and the copy kept beside it has the executable's mode and its old bytes. Then an empty file and a
file that is no library, each opened as a library, bring a warning that names the file (the two
boxes differ), and neither joins the recent libraries. Run under xvfb-run; argument: the
program."""

import io
import os
import shutil
import stat
import subprocess
import sys
import tempfile

from PIL import Image

from xprogram import (LIBRARY_SAVE, click_in, close_window, message_box, new_home, new_window, run, settle,
                      started, titled, visible_windows, wait_for, window_named, xdotool)

# The library toolbar's Open button, from its top-left corner: (30, 16) dialog units, 26 x 22.
LIBRARY_OPEN = (64, 44)
MAIN_CAPTION = "by Dravik Software"


def shaded(side):
    image = Image.new("RGBA", (side, side))
    for x in range(side):
        for y in range(side):
            image.putpixel((x, y), (x * 8 % 256, 90, y * 8 % 256, 255))
    return image


def build_executable(folder):
    """An executable holding one icon of a 16- and a 32-pixel image, both PNG as Pillow writes
    them; mode 0750."""
    icon = os.path.join(folder, "p.ico")
    shaded(32).save(icon, format="ICO", sizes=[(16, 16), (32, 32)])
    with open(icon, "rb") as f:
        data = f.read()
    count = int.from_bytes(data[4:6], "little")
    for k in range(count):
        offset = int.from_bytes(data[6 + 16 * k + 12:6 + 16 * k + 16], "little")
        if data[offset + 1:offset + 4] != b"PNG":
            sys.exit("Pillow wrote an image that is no PNG: the fixture would not show the case")
    with open(os.path.join(folder, "t.rc"), "w") as f:
        f.write('1 ICON "p.ico"\n')
    run("x86_64-w64-mingw32-windres", "--preprocessor=cat", "t.rc", "-O", "coff", "-o", "t.o", cwd=folder)
    exe = os.path.join(folder, "t.exe")
    run("x86_64-w64-mingw32-ld", "--entry", "0", "-nostdlib", "t.o", "-o", exe, cwd=folder)
    os.chmod(exe, 0o750)
    return exe


def icon_images(exe):
    """The images of the executable's icons as wrestool takes them out and icotool reads them."""
    with tempfile.TemporaryDirectory() as out:
        run("wrestool", "-x", "--type=14", "-o", out, exe)
        images = []
        for name in sorted(os.listdir(out)):
            with tempfile.TemporaryDirectory() as pngs:
                run("icotool", "-x", "-o", pngs, os.path.join(out, name))
                for png in sorted(os.listdir(pngs)):
                    with Image.open(os.path.join(pngs, png)) as image:
                        images.append(image.convert("RGBA"))
        return images


def open_library(toolbar, path):
    """The toolbar's Open button, the path typed into the open dialog, Enter."""
    before = set(visible_windows())
    click_in(toolbar, LIBRARY_OPEN)
    chooser = new_window("the open dialog", before, 200)
    xdotool("windowfocus", "--sync", chooser)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "10", path)
    xdotool("key", "Return")


def box_picture(box):
    xdotool("mousemove", 0, 0)
    data = subprocess.run(["import", "-window", str(box), "png:-"], check=True, capture_output=True).stdout
    return Image.open(io.BytesIO(data)).convert("RGB")


def warning_for(main_window, toolbar, path):
    """Opens path as a library; the warning box's picture, once answered."""
    open_library(toolbar, path)
    box = wait_for(f"the warning about {os.path.basename(path)}", message_box(main_window))
    picture = box_picture(box)
    xdotool("windowfocus", "--sync", box)
    xdotool("key", "Return")
    wait_for("the warning to close", lambda: box not in visible_windows())
    return picture


def main():
    program = os.path.abspath(sys.argv[1])
    if not shutil.which("x86_64-w64-mingw32-windres") or not shutil.which("wrestool"):
        sys.exit("MinGW binutils or wrestool missing")
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        exe = build_executable(work)
        with open(exe, "rb") as f:
            original = f.read()
        before = icon_images(exe)
        empty = os.path.join(work, "empty.icl")
        open(empty, "wb").close()
        notes = os.path.join(work, "notes.icl")
        with open(notes, "w") as f:
            f.write("a shopping list, not a library\n")

        with started([program], work, env, MAIN_CAPTION) as (app, main_window):
            toolbar = wait_for("the library toolbar", titled("Library"))
            settle(toolbar)
            open_library(toolbar, exe)
            wait_for("the library window", titled("Library icons"))
            main_window = wait_for("the executable's caption", window_named("t.exe"))

            # The open image cleared, then the library saved: Yes writes it into the executable.
            xdotool("windowfocus", "--sync", main_window)
            xdotool("key", "alt+c")
            click_in(toolbar, LIBRARY_SAVE)
            question = wait_for("the question before the executable is written", message_box(main_window))
            xdotool("windowfocus", "--sync", question)
            xdotool("key", "Return")
            backup = exe + ".bak"
            wait_for("the copy kept beside the executable", lambda: os.path.exists(backup))
            wait_for("the icon written", lambda: open(exe, "rb").read() != original)
            mode = stat.S_IMODE(os.stat(backup).st_mode)
            if mode != 0o750:
                sys.exit(f"the copy has mode {mode:o}, not the executable's 750")
            with open(backup, "rb") as f:
                if f.read() != original:
                    sys.exit("the copy is not the executable as it was")
            after = icon_images(exe)
            if len(after) != len(before):
                sys.exit(f"icotool reads {len(after)} images, {len(before)} before")
            cleared = [a for a, b in zip(after, before) if list(a.getdata()) != list(b.getdata())]
            if len(cleared) != 1 or any(p[3] for p in cleared[0].getdata()):
                sys.exit("the executable does not hold the one cleared image beside the other as it was")

            # Files that hold no library: a warning each, naming the file.
            empty_box = warning_for(main_window, toolbar, empty)
            notes_box = warning_for(main_window, toolbar, notes)
            if empty_box.size == notes_box.size and list(empty_box.getdata()) == list(notes_box.getdata()):
                sys.exit("the warnings about two files look the same: neither names its file")
            # A file that holds no library leaves the library that was open as it was.
            main_window = wait_for("the executable's caption kept", window_named("t.exe"))
            close_window(app, main_window)
        settings = open(os.path.join(home, "settings", "settings.reg"), encoding="utf-8").read()
        if "t.exe" not in settings or "empty.icl" in settings or "notes.icl" in settings:
            sys.exit("the recent libraries are not the one library that opened")
    print("an icon kept as PNG written back, its executable kept like it; files without a library named")


if __name__ == "__main__":
    main()
