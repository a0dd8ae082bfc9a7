#!/usr/bin/python3
"""Tried as a new user would: the ways that fill or replace the work (the command line, the open
dialog, a search choice, Open library), each over the kinds of file a user meets (images over 32
pixels as Pillow writes them, an entry the editor keeps without taking it, more images than a
document holds), each answered as a user may answer (Yes, No, Cancel, a replacement cancelled or
failing). Each row reads what the user sees: how many boxes came, what the window's title
names, whether exit asks, and what icotool reads from the file after the next Save: every entry
the editor did not take is still there, its pixels unchanged. Rows share a program start where
one follows from the other. Run under xvfb-run; argument: the program."""

import os
import collections
import shutil
import struct
import sys
import tempfile

from PIL import Image

from program_close_table import Session
from program_search import open_first_found
from xprogram import (CANVAS_AT, LIBRARY_SAVE, click, click_in, geometry, new_library_saved, titled, make_fixture, mapped_windows, new_home, new_mapped_window, new_window, run,
                      started, visible_windows, wait_for, window_named, xdotool)

FILE_MENU = (22, 34)
# "Open library ..." in the File menu: New icon, New cursor, New ani-cursor, New library, then
# (past a separator) Open object, Search object, Open library.
OPEN_LIBRARY_DOWNS = 7
ROOM = 256


def dib_block(side, depth, colour):
    """A bitmap block of side x side pixels at 16 or 32 bits, all of one colour."""
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, depth, 0, 0, 0, 0, 0, 0)
    row = (struct.pack("<I", colour) if depth == 32 else struct.pack("<H", colour & 0x7FFF)) * side
    row += b"\0" * (-len(row) % 4)
    mask = b"\0" * (((side + 31) // 32 * 4) * side)
    return header + row * side + mask


def icon_file(path, blocks):
    """An icon of the (side, depth, block) entries, in that order."""
    directory = struct.pack("<HHH", 0, 1, len(blocks))
    offset = 6 + 16 * len(blocks)
    data = b""
    for side, depth, block in blocks:
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, depth, len(block), offset + len(data))
        data += block
    with open(path, "wb") as f:
        f.write(directory + data)


def make_fixtures(folder):
    """The kinds of content: over32 (Pillow's 16, 32, 48 and 256 pixels), kept (a 32-pixel image
    and a 16-bit one the editor keeps as it came), many (two images more than a document holds)."""
    path = os.path.join(folder, "over32.ico")
    base = make_fixture(path, [(32, 32)]).resize((256, 256), Image.NEAREST)
    base.save(path, format="ICO", sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])
    icon_file(os.path.join(folder, "kept.ico"), [(32, 32, dib_block(32, 32, 0xFF2060A0)),
                                                 (16, 16, dib_block(16, 16, 0x1234))])
    icon_file(os.path.join(folder, "many.ico"),
              [(16, 32, dib_block(16, 32, 0xFF000000 | (i + 1) * 0x10101)) for i in range(ROOM + 2)])
    with open(os.path.join(folder, "damaged.icl"), "wb") as f:
        f.write(b"MZ" + b"\0" * 62)


def entries(path):
    """The entries of an icon as icotool lists them: (width, height, bit depth), in order."""
    listed = []
    for line in run("icotool", "-l", path, text=True).splitlines():
        fields = dict(part[2:].split("=") for part in line.split() if part.startswith("--") and "=" in part)
        listed.append((int(fields["width"]), int(fields["height"]), int(fields["bit-depth"])))
    return listed


def large_images(path):
    """The pixels of the entries over 32 pixels, as Pillow reads them."""
    images = {}
    for width, height, _ in entries(path):
        if width > 32:
            with Image.open(path) as icon:
                images[(width, height)] = icon.ico.getimage((width, height)).convert("RGBA").tobytes()
    return images


class Table(Session):
    """One program start and the rows played on it."""

    edits = 0

    def boxes(self, what, count):
        """Exactly count boxes come, each answered with Enter; then nothing more."""
        for n in range(count):
            kind, box = self.next_event(f"{what}: box {n + 1} of {count}")
            if kind != "question":
                sys.exit(f"{what}: {n} boxes came, not {count} ({kind})")
            self.answer(box, "Return")
        self.stays(f"{what}: after {count} boxes")

    def question(self, what, how):
        kind, box = self.next_event(what)
        if kind != "question":
            sys.exit(f"{what}: no question ({kind})")
        self.answer(box, how)

    def edit(self):
        """A change whatever the image holds: a dot of the pen (black) on a pixel no edit of the
        table touched before, on images none of whose pixels is black."""
        Table.edits += 1
        self.keys("p")
        x, y, _, _ = geometry(self.window)
        click((x + CANVAS_AT[0] + 40 + Table.edits * 29 % 280, y + CANVAS_AT[1] + 40 + Table.edits * 53 % 280))

    def save_over(self, what, path):
        """F2 and Yes to the question naming the file; once the file changed, icotool's listing."""
        before = os.stat(path).st_mtime_ns
        self.keys("F2")
        self.question(f"{what}: F2", "Return")
        wait_for(f"{what}: the saved file", lambda: os.stat(path).st_mtime_ns != before)
        self.stays(f"{what}: after the save")
        return entries(path)

    def open_library_item(self):
        x, y, _, _ = geometry(self.window)
        before = set(mapped_windows())
        click((x + FILE_MENU[0], y + FILE_MENU[1]))
        wait_for("the File menu", new_mapped_window(before, 30))
        xdotool("key", *["Down"] * OPEN_LIBRARY_DOWNS, "Return")


# A row: the way in, the file it takes, whether the work was edited first, the answer to "Save
# file?" (None: not asked), what the user then does in the file dialog ("pick", "cancel"; a
# damaged library is picked like any file), how many boxes then come (what was kept, a failure),
# the name the title then shows, whether a save over the file follows (F2, Yes: icotool must read
# every entry back), and whether exit then asks (answered Cancel) or closes the program. A row
# with start begins a program of its own: args on its command line, in the folder start names.
Row = collections.namedtuple("Row", "start args way file edited answer then boxes title save exit",
                             defaults=(None, (), "", "", False, None, "pick", 0, "", False, None))

ROWS = [
    # First: the search scans the folder a first start is in.
    Row("search", (), "search", "over32.ico", boxes=1, title="over32", save=True, exit="closes"),
    Row("work", ("over32.ico",), "command line", "over32.ico", boxes=1, title="over32.ico", save=True),
    Row(way="F3", file="kept.ico", boxes=1, title="kept.ico", save=True),
    Row(way="F3", file="many.ico", boxes=1, title="many.ico", save=True),
    Row(way="F3", file="kept.ico", edited=True, answer="Cancel", title="many.ico"),
    Row(way="F3", file="kept.ico", answer="No", boxes=1, title="kept.ico", exit="closes"),
    Row("work", ("kept.ico",), "command line", "kept.ico", boxes=1, title="kept.ico"),
    Row(way="F3", file="over32.ico", edited=True, answer="Yes", boxes=1, title="over32.ico", exit="closes"),
    # A library icon: a new library made of the icon keeps its images over 32 pixels, and so does a
    # save of the library after an edit of the icon.
    Row("work", ("over32.ico",), "command line", "over32.ico", boxes=1, title="over32.ico"),
    Row(way="new library", file="lib.icl", title="lib.icl", save=True, exit="closes"),
    Row("work", ("kept.ico",), "command line", "kept.ico", boxes=1, title="kept.ico"),
    Row(way="Open library", edited=True, answer="No", then="cancel", title="kept.ico", exit="asks"),
    Row(way="Open library", file="damaged.icl", answer="No", boxes=1, title="kept.ico", exit="asks"),
]


def play(s, row, folder, what):
    """The row's way in, its answers, and what the user then reads."""
    if row.edited:
        s.edit()
    others = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)
              if name.endswith(".ico")}
    if row.way == "new library":
        library_row(s, what, os.path.join(folder, s.file), os.path.join(folder, row.file), row)
        return
    if row.way != "command line":
        shown = set(visible_windows())
        {"F3": s.f3, "search": lambda: s.keys("ctrl+F3"), "Open library": s.open_library_item}[row.way]()
        if row.answer:
            s.question(f"{what}: Save file?", {"Yes": "Return", "No": "middle", "Cancel": "Escape"}[row.answer])
        if row.answer == "Yes":
            s.question(f"{what}: save over the file?", "Return")
        if row.answer != "Cancel":
            if row.way == "search":
                open_first_found(s.window, os.path.dirname(folder))
            else:
                chooser = new_window(f"{what}: the file dialog", shown, 200)
                xdotool("windowfocus", "--sync", chooser)
                if row.then == "cancel":
                    xdotool("key", "Escape")
                    wait_for(f"{what}: the dialog to go", lambda: chooser not in visible_windows())
                else:
                    xdotool("key", "ctrl+a")
                    xdotool("type", "--delay", "10", os.path.join(folder, row.file))
                    xdotool("key", "Return")
    s.boxes(what, row.boxes)
    wait_for(f"{what}: the title naming {row.title}", window_named(f"{row.title} - "))
    # Only a Yes writes the work; No and Cancel leave every file as it was.
    for name, before in others.items():
        after = open(os.path.join(folder, name), "rb").read()
        if (after != before) != (row.answer == "Yes" and name == s.file):
            sys.exit(f"{what}: {name} was {'not ' if after == before else ''}written")
    if row.answer == "Yes":
        path = os.path.join(folder, s.file)
        kept_whole(what, listed[path], path, entries(path))
    if row.title in (row.file, os.path.splitext(row.file)[0]):
        s.file = row.file
    if row.save:
        path = os.path.join(folder, s.file)
        s.edit()
        kept_whole(what, listed[path], path, s.save_over(what, path))
    if row.exit == "asks":
        s.alt_f4()
        s.question(f"{what}: exit asks", "Escape")
        s.stays(f"{what}: Cancel to the exit question")
    elif row.exit == "closes":
        s.alt_f4()
        s.closes(f"{what}: exit")


def library_icon(path):
    """The library's first icon as wrestool takes it out, as icotool lists it."""
    with tempfile.TemporaryDirectory() as out:
        icon = os.path.join(out, "icon.ico")
        run("wrestool", "-x", "--type=14", "-o", icon, path)
        if not os.path.isfile(icon):
            icon = os.path.join(out, sorted(os.listdir(out))[0])
        return entries(icon)


def library_row(s, what, document, library, row):
    """The document (which came from document) made a new library saved as library; then an edit
    of its icon and the library toolbar's Save."""
    new_library_saved(library)
    wait_for(f"{what}: the title naming {row.title}", window_named(f"{row.title} - "))
    if sorted(library_icon(library)) != sorted(listed[document]):
        sys.exit(f"{what}: the library's icon holds {library_icon(library)}, the file {listed[document]}")
    if row.save:
        before = os.stat(library).st_mtime_ns
        s.edit()
        click_in(wait_for("the library toolbar", titled("Library")), LIBRARY_SAVE)
        wait_for(f"{what}: the saved library", lambda: os.stat(library).st_mtime_ns != before)
        s.stays(f"{what}: after the save")
        if sorted(library_icon(library)) != sorted(listed[document]):
            sys.exit(f"{what}: after the save the icon holds {library_icon(library)}")
    if row.exit == "closes":
        s.alt_f4()
        s.closes(f"{what}: exit")


def kept_whole(what, original, path, saved):
    """Every entry of the original is in the saved file (the edited ones written again at their
    depth), the larger ones pixel for pixel."""
    if sorted(saved) != sorted(original):
        sys.exit(f"{what}: icotool reads {saved} after the save, the file held {original}")
    if large_images(path) != original_large[path]:
        sys.exit(f"{what}: the images over 32 pixels changed")


listed = {}
original_large = {}


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        folders = {"work": os.path.join(home, "work"), "search": os.path.join(home, "search", "found")}
        os.mkdir(folders["work"])
        os.makedirs(folders["search"])
        make_fixtures(folders["work"])
        shutil.copy(os.path.join(folders["work"], "over32.ico"), folders["search"])
        for folder in folders.values():
            for name in os.listdir(folder):
                if name.endswith(".ico"):
                    path = os.path.join(folder, name)
                    listed[path] = entries(path)
                    original_large[path] = large_images(path)
        s = None
        try:
            for number, row in enumerate(ROWS, 1):
                what = f"row {number} ({row.way}, {row.file or row.then}, answer {row.answer})"
                if row.start:
                    if s:
                        s.context.__exit__(None, None, None)
                    folder = folders[row.start]
                    context = started([program, *row.args], folder, env, row.args[0] if row.args else "Quindel Nemi")
                    app, window = context.__enter__()
                    s = Table(app, window, folder)
                    s.context, s.file = context, None
                play(s, row, folder, what)
        finally:
            if s:
                s.context.__exit__(None, None, None)
    print("every way in kept what it did not take, asked once, and marked only saved work as saved")


if __name__ == "__main__":
    main()
