#!/usr/bin/python3
"""Tried as a new user would: the ways the document and the library are closed or replaced (the
close button, Alt+F4, File > Exit, F3, New icon), each in the states the work can be in
(untouched, changed, changed and undone, changed and saved, only a selection or a zoom, a library
saved or not, a file opened in place of the library's icon). The program asks exactly when a save
would write other bytes, once, and then goes on: it closes, or the open dialog or the new icon
comes; Cancel keeps everything. Which question it asked is told by the box's picture (the boxes
of different questions must look different) and by what its Yes writes. Run under xvfb-run;
argument: the program."""

import io
import os
import subprocess
import sys
import time

from PIL import Image

from xprogram import (CLOSE_BUTTON, click, click_in, geometry, make_fixture, mapped_windows, message_box,
                      new_home, new_library_saved, new_mapped_window, open_with_dialog, poll, run,
                      splash_window, started, visible_windows, wait_for, window_name, window_named, xdotool)

FILE_MENU = (22, 34)
NEW_ICON = (17, 61)
# A message box's buttons, from its bottom-right corner: the last and the one before it, 50 x 14
# dialog units each, 6 units above the bottom, the last 8 units in from the right.
LAST_BUTTON = (-50, -21)
MIDDLE_BUTTON = (-134, -21)


class Session:
    """One start of the program, and what the table reads off it."""

    def __init__(self, app, window, work):
        self.app, self.window, self.work = app, window, work
        self.pictures = {}  # question -> the picture of its box

    def keys(self, *keys):
        xdotool("windowfocus", "--sync", self.window)
        xdotool("key", *keys)

    def close_button(self):
        x, y, width, _ = geometry(self.window)
        click((x + width + CLOSE_BUTTON[0], y + CLOSE_BUTTON[1]))

    def alt_f4(self):
        self.keys("alt+F4")

    def file_item(self, first):
        """The File menu's first item (New icon) or its last (Exit)."""
        x, y, _, _ = geometry(self.window)
        before = set(mapped_windows())
        click((x + FILE_MENU[0], y + FILE_MENU[1]))
        menu = wait_for("the File menu", new_mapped_window(before, 30))
        mx, my, _, mh = geometry(menu)
        click((mx + 30, my + 12 if first else my + mh - 12))

    def exit_item(self):
        self.file_item(False)

    def f3(self):
        self.keys("F3")

    def new_icon(self):
        click_in(self.window, NEW_ICON)

    def next_event(self, what):
        """What the program shows next: ("question", box), ("closed", splash) or ("dialog", window)."""
        before = set(visible_windows())

        def probe():
            if self.app.poll() is not None:
                sys.exit(f"{what}: the program ended with {self.app.returncode}")
            box = message_box(self.window)()
            # The notice shown while a library is written is a box too, for a moment only.
            if box and not poll(lambda: box not in visible_windows(), 0.3):
                return "question", box
            splash = splash_window()
            if splash:
                return "closed", splash
            # The splash window may show before its title does: only a window of another name is
            # a dialog.
            dialog = next((w for w in visible_windows() if w not in before and geometry(w)[2] > 200
                           and window_name(w) and not window_name(w).startswith("Quindel Nemi")), None)
            return ("dialog", dialog) if dialog else None
        return wait_for(what, probe)

    def asked(self, what, question):
        """The question that must be on the screen now: its box, whose picture is that of every
        box of this question and of no box of another."""
        kind, box = self.next_event(what)
        if kind != "question":
            sys.exit(f"{what}: no question, the program went on ({kind})")
        picture = box_picture(box)
        for other, seen in self.pictures.items():
            if (other == question) != (seen.tobytes() == picture.tobytes()):
                sys.exit(f"{what}: the box asked {'another question than' if other == question else 'as'} "
                         f"{other!r}, where {question!r} was due")
        self.pictures.setdefault(question, picture)
        return box

    def answer(self, box, how):
        """Enter (Yes), Escape (Cancel), or a click on one of the buttons; once the box is gone."""
        if how in ("Return", "Escape"):
            xdotool("windowfocus", "--sync", box)
            xdotool("key", how)
        else:
            x, y, width, height = geometry(box)
            at = LAST_BUTTON if how == "last" else MIDDLE_BUTTON
            click((x + width + at[0], y + height + at[1]))
        wait_for("the box to go", lambda: box not in visible_windows())

    def stays(self, what):
        """Nothing more comes: no second question, no closing, no dialog; the program runs on."""
        before = set(visible_windows())

        def moved():
            if self.app.poll() is not None:
                return f"the program ended with {self.app.returncode}"
            if message_box(self.window)():
                return "a message box"
            if splash_window():
                return "the splash window"
            new = [window_name(w) or str(w) for w in visible_windows() if w not in before]
            return f"new windows {new}" if new else None
        change = poll(moved, 1.5)
        if change:
            sys.exit(f"{what}: after Cancel the program did not stay as it was: {change}")

    def open_file(self, path):
        """F3 and the file named in the open dialog, once the dialog has gone again."""
        before = set(visible_windows())
        open_with_dialog(self.window, path)
        wait_for("the open dialog to go", lambda: set(visible_windows()) <= before)

    def closes(self, what, asked_before=False):
        """The program ends, through its splash window, without (another) question."""
        kind, splash = self.next_event(what)
        if kind != "closed":
            sys.exit(f"{what}: {'another ' if asked_before else 'a '}{kind} instead of closing")
        xdotool("windowfocus", "--sync", splash)
        xdotool("key", "Escape")
        code = self.app.wait(timeout=20)
        if code != 0:
            sys.exit(f"{what}: the program ended with {code}")


# The first start's interface colours as a box paints them: its frame's light top and left edges
# and dark bottom and right ones ("Top color" and "Bottom color" 0xEAEAEA, 96 lighter and 92
# darker), its caption while it has the keyboard ("Controls color" 0xF1D8C0, 48 darker; 64 while
# it has not), and its buttons' faces while the pointer is off them.
CONTROLS = (0xC0, 0xD8, 0xF1)
FRAME_LIGHT, FRAME_DARK = (255, 255, 255), (0xEA - 92,) * 3
ACTIVE_CAPTION = tuple(c - 48 for c in CONTROLS)
CAPTION_ROW = 8


def painted_whole(picture):
    """The box as it stays: its frame all round (drawn in the same paint as what it holds), its
    caption in the colour of the window that has the keyboard, its last two buttons unlit."""
    width, height = picture.size
    pixels = picture.load()
    edges = (all(pixels[x, 0] == FRAME_LIGHT for x in range(width - 1))
             and all(pixels[0, y] == FRAME_LIGHT for y in range(height - 1))
             and all(pixels[x, height - 1] == FRAME_DARK for x in range(1, width))
             and all(pixels[width - 1, y] == FRAME_DARK for y in range(1, height)))
    caption = all(pixels[x, CAPTION_ROW] == ACTIVE_CAPTION for x in range(width // 2, width - 40))
    # Near each button's right end, past its caption.
    buttons = all(pixels[width + at[0] + 32, height + at[1]] == CONTROLS for at in (LAST_BUTTON, MIDDLE_BUTTON))
    return edges and caption and buttons


def box_picture(box):
    """The box as shown, once it is painted whole, has the keyboard and the pointer is off its
    buttons."""
    xdotool("mousemove", 0, 0)

    def shot():
        data = subprocess.run(["import", "-window", str(box), "png:-"], check=True, capture_output=True).stdout
        picture = Image.open(io.BytesIO(data)).convert("RGB")
        return picture if painted_whole(picture) else None
    return wait_for("the box painted whole", shot)


def icon_count(path):
    return len(run("icotool", "-l", path, text=True).splitlines())


def library_images(path):
    return len([line for line in run("wrestool", "-l", path, text=True).splitlines() if "--type=3" in line])


def start(program, home, env, library=False):
    """The program on a fresh copy of the fixtures; with a library made of the document and
    saved, when asked."""
    work = os.path.join(home, f"work{time.monotonic_ns()}")
    os.mkdir(work)
    make_fixture(os.path.join(work, "fixture.ico"), [(16, 16), (32, 32)])
    make_fixture(os.path.join(work, "other.ico"), [(16, 16), (24, 24), (32, 32)])
    context = started([program, "fixture.ico"], work, env, "fixture.ico")
    app, window = context.__enter__()
    session = Session(app, window, work)
    session.context = context
    if library:
        new_library_saved(os.path.join(work, "lib.icl"))
    return session


def unchanged(path, before):
    with open(path, "rb") as f:
        if f.read() != before:
            sys.exit(f"{os.path.basename(path)} was written")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    program = os.path.abspath(sys.argv[1])
    pictures = {}
    with new_home() as (home, env):
        def run_group(library, steps):
            s = start(program, home, env, library)
            s.pictures = pictures
            try:
                steps(s)
            finally:
                s.context.__exit__(None, None, None)

        # Without a library: nothing to save, whatever the way out.
        run_group(False, lambda s: (s.close_button(), s.closes("untouched, close button")))

        def undone(s):
            s.keys("alt+c", "ctrl+z")
            s.alt_f4()
            s.closes("changed and undone, Alt+F4")
        run_group(False, undone)

        def looked_at(s):
            s.keys("ctrl+a", "ctrl+d", "ctrl+a", "KP_Add")
            s.exit_item()
            s.closes("a selection and a zoom, File > Exit")

        run_group(False, looked_at)

        def saved(s):
            path = os.path.join(s.work, "fixture.ico")
            before = read(path)
            s.keys("alt+c", "F2")
            s.answer(s.asked("F2", "save_icon_rewrite"), "Return")
            wait_for("the saved file", lambda: read(path) != before)
            s.close_button()
            s.closes("changed and saved, close button")
        run_group(False, saved)

        # A change: every way asks "save_icon" once; Cancel stays, Yes saves and goes.
        def changed(s):
            path = os.path.join(s.work, "fixture.ico")
            before = read(path)
            s.keys("alt+c")
            for what, way in (("close button", s.close_button), ("Alt+F4", s.alt_f4), ("F3", s.f3),
                              ("New icon", s.new_icon), ("File > Exit", s.exit_item)):
                way()
                s.answer(s.asked(f"changed, {what}", "save_icon"), "Escape")
                s.stays(f"changed, {what}, Cancel")
                unchanged(path, before)
            s.close_button()
            s.answer(s.asked("changed, close button", "save_icon"), "Return")
            s.answer(s.asked("Yes to save_icon", "save_icon_rewrite"), "Return")
            s.closes("changed, Yes", asked_before=True)
            if read(path) == before:
                sys.exit("Yes to the question did not save the icon")
        run_group(False, changed)

        # Replacing: a change undone opens at once; a change asks, and No goes on without saving.
        def replacing(s):
            fixture, other = (os.path.join(s.work, n) for n in ("fixture.ico", "other.ico"))
            before = read(fixture)
            s.keys("alt+c", "ctrl+z")
            s.open_file(other)
            wait_for("the opened icon's caption", window_named("other.ico"))
            s.keys("alt+c")
            s.new_icon()
            s.answer(s.asked("changed, New icon", "save_icon"), "middle")  # No
            wait_for("the new icon's caption", window_named("new.ico"))
            s.close_button()
            s.closes("a new icon after No, close button")
            unchanged(fixture, before)
            if icon_count(other) != 3:
                sys.exit("No to the question wrote the icon")
        run_group(False, replacing)

        # With a library saved: a change undone asks nothing.
        def library_undone(s):
            s.keys("alt+c", "ctrl+z")
            s.close_button()
            s.closes("library, changed and undone, close button")
        run_group(True, library_undone)

        # A file opened in place of the library's icon: exit asks about the library, and Yes
        # stores the file's images into the icon and saves the library.
        def library_file_opened(s):
            library = os.path.join(s.work, "lib.icl")
            if library_images(library) != 2:
                sys.exit("the library was not made of the icon's two images")
            s.open_file(os.path.join(s.work, "other.ico"))
            s.close_button()
            s.answer(s.asked("library, a file opened, close button", "save_lib"), "Return")
            # The library asks whether the file's images replace its icon's: Yes.
            box = wait_for("the question whether to store the file", message_box(s.window))
            s.answer(box, "Return")
            s.closes("library, a file opened, Yes", asked_before=True)
            if library_images(library) != 3:
                sys.exit("Yes did not save the library with the opened file's images")
        run_group(True, library_file_opened)

        # A change to the library's icon: a replacing open asks whether it goes into the library,
        # Cancel keeps it; exit asks about the library, and No leaves the library's file as it was.
        def library_changed(s):
            library = os.path.join(s.work, "lib.icl")
            before = read(library)
            s.keys("alt+c")
            s.f3()
            s.answer(s.asked("library, changed, F3", "update_lib"), "Escape")
            s.stays("library, changed, F3, Cancel")
            s.alt_f4()
            s.answer(s.asked("library, changed, Alt+F4", "save_lib"), "middle")  # No
            s.closes("library, changed, No", asked_before=True)
            unchanged(library, before)
        run_group(True, library_changed)

    if len(pictures) != 4:
        sys.exit(f"the questions seen: {sorted(pictures)}")
    print("every way out asked exactly when there was something to save")


if __name__ == "__main__":
    main()
