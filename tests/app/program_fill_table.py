#!/usr/bin/python3
"""Tried as a new user would: the ways that fill or replace the work (the command line, the open
dialog, the recent menus of the Open button and of the library toolbar, a search choice with and
without the Size filter, a picture opened as a new object, New, Open library), each over the kinds
of file a user meets (images over 32 pixels as Pillow writes them, an entry the editor keeps
without taking it, more images than a document holds), each answered as a user may answer (Yes,
No, Cancel, a replacement cancelled or failing). Each row reads what the user sees: how many boxes
came, what the window's title names, whether the edit is still on the canvas, whether exit asks,
and what icotool reads from the file after the next Save: every entry the editor did not take is
still there, in its place, its pixels unchanged. Rows share a program start where one follows from
the other. Run under xvfb-run; argument: the program."""

import collections
import io
import os
import shutil
import struct
import sys
import tempfile

from PIL import Image

from program_close_table import Session
from program_import import shown_picture, test_picture
from program_search import first_thumbnail, open_first_found
from xprogram import (CANVAS_AT, LIBRARY_OPEN_ARROW, LIBRARY_SAVE, OPEN_ARROW, click, click_in, focused, geometry,
                      make_fixture, mapped_windows, message_box, name_in_open_dialog, new_home, new_library_saved,
                      new_mapped_window, new_window, poll, run, shown_colour, started, titled, visible_windows,
                      wait_for, window_named, xdotool)

FILE_MENU = (22, 34)
# "Open library ..." in the File menu: New icon, New cursor, New ani-cursor, New library, then
# (past a separator) Open object, Search object, Open library.
OPEN_LIBRARY_DOWNS = 7
ROOM = 256
# The filtered icon's images: green at 16 pixels, red (what the search's thumbnail is found by) at 32.
GREEN, RED = (20, 190, 60), (200, 40, 90)
# The search window's Size button (280, 4, 51 x 14 units; its edges move with 70 and 85 percent of
# what the window is wider than its 393 units) and Scan folder button (77, 4 units).
SEARCH_WIDTH, SIZE_BUTTON, SCAN_BUTTON = 393, (280, 331, 11), (130, 18)
# The import window's open action list and its OK and Cancel buttons, from its right and bottom
# edges: the list ends 168 units in from the right, the buttons' centres are 129 and 48 pixels.
IMPORT_ACTION, IMPORT_OK, IMPORT_CANCEL = (-267, -24), (-129, -24), (-48, -24)


def colour_word(rgb):
    return 0xFF000000 | rgb[0] << 16 | rgb[1] << 8 | rgb[2]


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
        directory += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, depth, len(block), offset + len(data))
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
    test_picture(120).save(os.path.join(folder, "picture.png"))


def make_filtered(folder):
    """An icon whose 16-pixel image (green) the Size filter hides and whose 32-pixel one (red) it
    shows; 48 and 256 pixels (the latter PNG, as Pillow writes it) after them."""
    png = io.BytesIO()
    Image.new("RGBA", (256, 256), (30, 80, 200, 255)).save(png, format="PNG")
    icon_file(os.path.join(folder, "filtered.ico"), [(16, 32, dib_block(16, 32, colour_word(GREEN))),
                                                     (32, 32, dib_block(32, 32, colour_word(RED))),
                                                     (48, 32, dib_block(48, 32, 0xFF904020)),
                                                     (256, 32, png.getvalue())])


def entries(path):
    """The entries of an icon as icotool lists them: (width, height, bit depth), in order."""
    listed = []
    for line in run("icotool", "-l", path, text=True).splitlines():
        fields = dict(part[2:].split("=") for part in line.split() if part.startswith("--") and "=" in part)
        listed.append((int(fields["width"]), int(fields["height"]), int(fields["bit-depth"])))
    return listed


def large_images(path, also=()):
    """The pixels of the entries over 32 pixels (and of those of the sizes also names), as Pillow
    reads them."""
    images = {}
    for width, height, _ in entries(path):
        if width > 32 or width in also:
            with Image.open(path) as icon:
                images[(width, height)] = icon.ico.getimage((width, height)).convert("RGBA").tobytes()
    return images


class Table(Session):
    """One program start and the rows played on it."""

    edits = 0
    dot = None  # the last edit's place on the screen and the colour it left there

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
        at = (x + CANVAS_AT[0] + 40 + Table.edits * 29 % 280, y + CANVAS_AT[1] + 40 + Table.edits * 53 % 280)
        before = shown_colour(at)
        click(at)
        after = wait_for("the dot on the canvas", lambda: (lambda c: c if c != before else None)(shown_colour(at)))
        self.dot = (at, after)

    def edit_shown(self, what):
        """The last edit is still on the canvas."""
        at, colour = self.dot
        if shown_colour(at) != colour:
            sys.exit(f"{what}: the edit is gone from the canvas")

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

    def new_item(self):
        """File > New icon."""
        self.file_item(True)

    def recent_icon(self, path):
        """The Open button's drop-down: Open object, Search object, then the recent icons, newest
        first."""
        self.pick_in_menu(self.window, OPEN_ARROW, 2 + self.history["icons"].index(path) + 1)

    def recent_library(self, path):
        """The library toolbar's Open drop-down: Open library, then the recent libraries."""
        toolbar = wait_for("the library toolbar", titled("Library"))
        self.pick_in_menu(toolbar, LIBRARY_OPEN_ARROW, 1 + self.history["libraries"].index(path) + 1)

    @staticmethod
    def pick_in_menu(window, arrow, downs):
        before = set(mapped_windows())
        click_in(window, arrow)
        menu = wait_for("the drop-down menu", new_mapped_window(before, 30))
        xdotool("key", *["Down"] * downs, "Return")
        wait_for("the menu to close", lambda: menu not in mapped_windows())


def opened(history, path):
    """A file that opened goes first in its recent list."""
    if path in history:
        history.remove(path)
    history.insert(0, path)


# A row: the way in, the file it takes, whether the work was edited first, the answer to "Save
# file?" (None: not asked), what the user then does in the file dialog or the import window
# ("pick", "cancel"; a damaged library is picked like any file; "new object" picks the picture's
# open action and OK), how many boxes then come (what was kept, a failure), the name the title
# then shows, whether a save over the file follows (True: after an edit, "as is": without one;
# icotool must read every entry back, in its place; "asks a name": F2 brings the save dialog, which
# is cancelled, and no file changes), the sizes whose images the editor did not
# take and must write back pixel for pixel besides those over 32 pixels, whether the last edit
# must still be on the canvas, and whether exit then asks (answered Cancel) or closes the program.
# A row with start begins a program of its own: args on its command line, in the folder and with
# the settings start names.
Row = collections.namedtuple("Row", "start args way file edited answer then boxes title save hidden kept_edit exit",
                             defaults=(None, (), "", "", False, None, "pick", 0, "", False, (), False, None))

ROWS = [
    # First: the search scans the folder a first start is in.
    Row("search", (), "search", "over32.ico", boxes=1, title="over32", save=True, exit="closes"),
    Row("work", ("over32.ico",), "command line", "over32.ico", boxes=1, title="over32.ico", save=True),
    Row(way="F3", file="kept.ico", boxes=1, title="kept.ico", save=True),
    Row(way="F3", file="many.ico", boxes=1, title="many.ico", save=True),
    Row(way="F3", file="kept.ico", edited=True, answer="Cancel", title="many.ico", kept_edit=True),
    Row(way="F3", file="kept.ico", answer="No", boxes=1, title="kept.ico", exit="closes"),
    Row("work", ("kept.ico",), "command line", "kept.ico", boxes=1, title="kept.ico"),
    Row(way="F3", file="over32.ico", edited=True, answer="Yes", boxes=1, title="over32.ico", exit="closes"),
    # A library icon: a new library made of the icon keeps its images over 32 pixels, and so does a
    # save of the library after an edit of the icon.
    Row("work", ("over32.ico",), "command line", "over32.ico", boxes=1, title="over32.ico"),
    Row(way="new library", file="lib.icl", title="lib.icl", save=True, exit="closes"),
    Row("work", ("kept.ico",), "command line", "kept.ico", boxes=1, title="kept.ico"),
    Row(way="Open library", edited=True, answer="No", then="cancel", title="kept.ico", kept_edit=True, exit="asks"),
    Row(way="Open library", file="damaged.icl", answer="No", boxes=1, title="kept.ico", kept_edit=True, exit="asks"),
    # A picture opened as a new object: the question comes once, before the file dialog; Cancel
    # in the import window leaves the edit and its mark.
    Row(way="F3", file="picture.png", answer="No", then="cancel", title="kept.ico", kept_edit=True, exit="asks"),
    Row(way="F3", file="picture.png", answer="No", then="new object", title="new.ico", save="asks a name",
        exit="asks"),
    # The library toolbar's recent list over the new object, then an edit stored into the library.
    Row(way="library recent", file="lib.icl", answer="No", title="lib.icl", save=True, exit="closes"),
    # The Size filter set in the search window hides the 16-pixel image; the 32-pixel one is chosen.
    Row("filter", (), "filtered search", "filtered.ico", boxes=1, title="filtered", save=True, hidden=(16,),
        exit="closes"),
    # The Open button's recent icons, with settings of their own: their list is what this start opens.
    Row("recent", ("over32.ico",), "command line", "over32.ico", boxes=1, title="over32.ico"),
    Row(way="F3", file="kept.ico", boxes=1, title="kept.ico"),
    Row(way="recent", file="over32.ico", boxes=1, title="over32.ico", save="as is"),
    Row(way="recent", file="kept.ico", edited=True, answer="No", boxes=1, title="kept.ico", save=True),
    Row(way="F3", file="many.ico", boxes=1, title="many.ico"),
    Row(way="recent", file="over32.ico", edited=True, answer="Yes", boxes=1, title="over32.ico"),
    Row(way="recent", file="many.ico", boxes=1, title="many.ico", save=True),
    # New over edited work: Cancel keeps it, No and Yes (which saves it whole) give a new icon.
    Row(way="New", edited=True, answer="Cancel", title="many.ico", kept_edit=True, exit="asks"),
    Row(way="New", answer="No", title="new.ico"),
    Row(way="recent", file="over32.ico", boxes=1, title="over32.ico"),
    Row(way="New item", edited=True, answer="Yes", title="new.ico", exit="closes"),
]


def search_filtered(s, what, folder):
    """Ctrl+F3; in the search window, the Size list's "all formats" and "16x16" unchecked, a new
    scan, then (once only the red 32-pixel image shows) a click on it and Enter."""
    s.keys("ctrl+F3")
    search = wait_for(f"{what}: the search window", window_named("Search object"))

    def shows(colour):
        with Image.open(io.BytesIO(run("import", "-window", search, "png:-"))) as shot:
            return colour in set(shot.convert("RGB").getdata())
    wait_for(f"{what}: both images", lambda: shows(GREEN) and shows(RED))
    x, y, width, _ = geometry(search)
    grown = width - SEARCH_WIDTH * 6 // 4
    left, right, middle = SIZE_BUTTON
    before = set(mapped_windows())
    click((x + (left * 6 // 4 + grown * 70 // 100 + right * 6 // 4 + grown * 85 // 100) // 2, y + middle * 13 // 8))
    popup = wait_for(f"{what}: the Size list", new_mapped_window(before, 20))
    px, py, pw, ph = geometry(popup)
    row = (ph - 6) / 4
    for n in (0, 1):
        click((px + pw // 2, py + 2 + int(row * (n + 0.5))))
    xdotool("key", "Return")
    wait_for(f"{what}: the Size list to close", lambda: popup not in mapped_windows())

    # A click on Scan folder while a scan runs stops it: the next starts one.
    def scanned():
        click_in(search, SCAN_BUTTON)
        return poll(lambda: shows(RED) and not shows(GREEN), 4)
    wait_for(f"{what}: the filtered images", scanned)
    thumbnail = wait_for(f"{what}: the thumbnail", lambda: first_thumbnail(search, folder))
    xdotool("mousemove", x + thumbnail[0], y + thumbnail[1])
    xdotool("click", 1)
    wait_for(f"{what}: the search window to take the keys", focused(search))
    xdotool("key", "Return")


def import_picture(what, shown, path, then):
    """The open dialog, the picture named; in the import window, "open as new object" and OK, or
    Cancel."""
    name_in_open_dialog(new_window(f"{what}: the file dialog", shown, 200), path)
    importer = wait_for(f"{what}: the import window", titled("Import from image"))
    wait_for(f"{what}: the picture in the import window", lambda: shown_picture(importer, 120))
    _, _, width, height = geometry(importer)
    if then == "new object":
        before = set(mapped_windows())
        click_in(importer, (width + IMPORT_ACTION[0], height + IMPORT_ACTION[1]))
        choices = wait_for(f"{what}: the open actions", new_mapped_window(before, 20))
        xdotool("key", "End", "Return")  # "open as new object", the last
        wait_for(f"{what}: the open actions to close", lambda: choices not in mapped_windows())
    at = IMPORT_OK if then == "new object" else IMPORT_CANCEL
    click_in(importer, (width + at[0], height + at[1]))
    wait_for(f"{what}: the import window to close", lambda: importer not in visible_windows())


def play(s, row, folder, what):
    """The row's way in, its answers, and what the user then reads."""
    if row.edited:
        s.edit()
    others = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)
              if name.endswith(".ico")}
    if row.way == "new library":
        library_row(s, what, os.path.join(folder, s.file), os.path.join(folder, row.file), row)
        return
    path = os.path.join(folder, row.file)
    if row.way != "command line":
        shown = set(visible_windows())
        {"F3": s.f3, "search": lambda: s.keys("ctrl+F3"), "filtered search": lambda: None,
         "Open library": s.open_library_item, "New": s.new_icon, "New item": s.new_item,
         "recent": lambda: s.recent_icon(path), "library recent": lambda: s.recent_library(path)}[row.way]()
        if row.answer:
            s.question(f"{what}: Save file?", {"Yes": "Return", "No": "middle", "Cancel": "Escape"}[row.answer])
        if row.answer == "Yes":
            s.question(f"{what}: save over the file?", "Return")
        if row.answer != "Cancel":
            if row.way == "search":
                open_first_found(s.window, os.path.dirname(folder))
            elif row.way == "filtered search":
                search_filtered(s, what, os.path.dirname(folder))
            elif row.file.endswith(".png"):
                import_picture(what, shown, path, row.then)
            elif row.way in ("F3", "Open library"):
                chooser = new_window(f"{what}: the file dialog", shown, 200)
                xdotool("windowfocus", "--sync", chooser)
                if row.then == "cancel":
                    xdotool("key", "Escape")
                    wait_for(f"{what}: the dialog to go", lambda: chooser not in visible_windows())
                else:
                    name_in_open_dialog(chooser, path)
    s.boxes(what, row.boxes)
    wait_for(f"{what}: the title naming {row.title}", window_named(f"{row.title} - "))
    if row.kept_edit:
        s.edit_shown(what)
    # Only a Yes writes the work; No and Cancel leave every file as it was.
    for name, before in others.items():
        after = open(os.path.join(folder, name), "rb").read()
        if (after != before) != (row.answer == "Yes" and name == s.file):
            sys.exit(f"{what}: {name} was {'not ' if after == before else ''}written")
    if row.answer == "Yes":
        saved = os.path.join(folder, s.file)
        kept_whole(what, listed[saved], saved, entries(saved))
    if row.title in (row.file, os.path.splitext(row.file)[0]):
        s.file = row.file
        opened(s.history["libraries" if row.file.endswith(".icl") else "icons"], path)
    elif row.title == "new.ico":
        s.file = None
    if row.save == "asks a name":
        s.keys("F2")
        kind, dialog = s.next_event(f"{what}: F2")
        if kind != "dialog":
            sys.exit(f"{what}: F2 gave a {kind}, not the save dialog")
        xdotool("windowfocus", "--sync", dialog)
        xdotool("key", "Escape")
        wait_for(f"{what}: the save dialog to go", lambda: dialog not in visible_windows())
        for name, before in others.items():
            if open(os.path.join(folder, name), "rb").read() != before:
                sys.exit(f"{what}: F2 wrote {name}")
    elif row.save and row.way == "library recent":
        library_saved(s, what, path, listed[os.path.join(folder, "over32.ico")])
    elif row.save:
        saved = os.path.join(folder, s.file)
        if row.save != "as is":
            s.edit()
        kept_whole(what, listed[saved], saved, s.save_over(what, saved), row.hidden)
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
    opened(s.history["libraries"], library)
    wait_for(f"{what}: the title naming {row.title}", window_named(f"{row.title} - "))
    if sorted(library_icon(library)) != sorted(listed[document]):
        sys.exit(f"{what}: the library's icon holds {library_icon(library)}, the file {listed[document]}")
    if row.save:
        library_saved(s, what, library, listed[document])
    if row.exit == "closes":
        s.alt_f4()
        s.closes(f"{what}: exit")


def library_saved(s, what, library, original):
    """An edit of the library's icon and the library toolbar's Save: the icon wrestool takes out
    of the library holds every entry of original."""
    before = os.stat(library).st_mtime_ns
    s.edit()
    click_in(wait_for("the library toolbar", titled("Library")), LIBRARY_SAVE)
    wait_for(f"{what}: the saved library", lambda: os.stat(library).st_mtime_ns != before)
    # The notice shown while the library is written may outlast the write a little.
    wait_for(f"{what}: the notice to go", lambda: not message_box(s.window)())
    s.stays(f"{what}: after the save")
    if sorted(library_icon(library)) != sorted(original):
        sys.exit(f"{what}: after the save the icon holds {library_icon(library)}, not {original}")


def kept_whole(what, original, path, saved, hidden=()):
    """Every entry of the original is in the saved file, in its place (the edited ones written
    again at their depth), the larger ones and those of the hidden sizes pixel for pixel."""
    if saved != original:
        sys.exit(f"{what}: icotool reads {saved} after the save, the file held {original}")
    before = {size: pixels for size, pixels in original_large[path].items() if size[0] > 32 or size[0] in hidden}
    if large_images(path, hidden) != before:
        sys.exit(f"{what}: the images over 32 pixels{' or hidden' if hidden else ''} changed")


listed = {}
original_large = {}
# Where each start runs, and which settings it has: the recent icons and the filter start keep
# settings of their own, so that their recent list and their search's folder are theirs.
STARTS = {"work": ("work", "settings"), "search": (os.path.join("search", "found"), "settings"),
          "filter": (os.path.join("filter", "found"), "filter settings"), "recent": ("work", "recent settings")}


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        folders = {name: os.path.join(home, folder) for name, (folder, _) in STARTS.items()}
        for folder in set(folders.values()):
            os.makedirs(folder)
        make_fixtures(folders["work"])
        make_filtered(folders["filter"])
        shutil.copy(os.path.join(folders["work"], "over32.ico"), folders["search"])
        for folder in set(folders.values()):
            for name in os.listdir(folder):
                if name.endswith(".ico"):
                    path = os.path.join(folder, name)
                    listed[path] = entries(path)
                    # The small images too where there are few.
                    original_large[path] = large_images(path, (16,) if len(listed[path]) < 10 else ())
        histories = {}
        s = None
        try:
            for number, row in enumerate(ROWS, 1):
                what = f"row {number} ({row.way}, {row.file or row.then}, answer {row.answer})"
                if row.start:
                    if s:
                        s.context.__exit__(None, None, None)
                    folder = folders[row.start]
                    settings = STARTS[row.start][1]
                    start_env = dict(env, QUINDEL_CONFIG_HOME=os.path.join(home, settings))
                    title = row.args[0] if row.args else "Quindel Nemi"
                    context = started([program, *row.args], folder, start_env, title)
                    app, window = context.__enter__()
                    s = Table(app, window, folder)
                    s.context, s.file = context, None
                    s.history = histories.setdefault(settings, {"icons": [], "libraries": []})
                play(s, row, folder, what)
        finally:
            if s:
                s.context.__exit__(None, None, None)
    print("every way in kept what it did not take, asked once, and marked only saved work as saved")


if __name__ == "__main__":
    main()
