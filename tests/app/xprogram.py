"""What the tests that drive the real program on an X server share: xdotool, waiting, the
program's own settings and folders, the quadrant fixture, and starting and closing it."""

import contextlib
import io
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

CLOSE_BUTTON = (-11, 13)  # from the window's right edge
OPEN_ARROW = (68, 69)  # the Open button's drop-down arrow
SAVE_ARROW = (110, 69)  # the Save button's drop-down arrow
SAVE_BUTTON = (95, 61)
# Where the canvas sits in the window laid out at its first-start size, and how much of the
# window's width and height it does not take (the strip column, the rows above and below).
CANVAS_AT = (53, 104)
CANVAS_LESS = (159, 152)
PANEL_CAPTION = (30, 9)  # a tool window's caption, from its top-left corner
TIMEOUT = 20.0


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def poll(probe, seconds):
    """The probe's first true answer within seconds, else None."""
    end = time.time() + seconds
    while True:
        result = probe()
        if result or time.time() >= end:
            return result or None
        time.sleep(0.1)


def wait_for(what, probe):
    result = poll(probe, TIMEOUT)
    if not result:
        sys.exit(f"timed out waiting for {what}")
    return result


def search_windows(*how):
    """The windows xdotool's search finds. A window that goes while the search looks at it ends the
    search with an X error and a part of the list: such a search is made again."""
    while True:
        done = subprocess.run(["xdotool", "search", *how], capture_output=True, text=True)
        if "X Error" not in done.stderr:
            return [int(w) for w in done.stdout.split()]


def visible_windows():
    return search_windows("--onlyvisible", "--name", ".")


def mapped_windows():
    """Every mapped window, titled or not: menus and popups have no title."""
    return search_windows("--onlyvisible", "--class", "")


def new_mapped_window(before, high=0):
    """A probe for a mapped window that was not among before, higher than high: a menu or a popup."""
    def probe():
        for w in mapped_windows():
            if w not in before:
                try:
                    if geometry(w)[3] > high:
                        return w
                except subprocess.CalledProcessError:  # gone again since it was listed
                    pass
        return None
    return probe


def focused(window):
    """A probe whether window has the keyboard."""
    return lambda: subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                                  text=True).stdout.strip() == str(window)


def settle(window):
    """Until the window stays where it is: a tool window takes its place beside the main window
    once both are up."""
    def still():
        before = geometry(window)
        time.sleep(0.3)
        return geometry(window) == before
    wait_for("the window to settle", still)


def shown_colour(point):
    """The colour the screen shows at a point."""
    shot = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{point[0]}+{point[1]}", "png:-"],
                          check=True, capture_output=True).stdout
    with Image.open(io.BytesIO(shot)) as image:
        return image.convert("RGB").getpixel((0, 0))


def clipboard_text():
    """The clipboard's text, empty when it holds none or its owner does not answer."""
    try:
        out = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=5)
    except subprocess.TimeoutExpired:
        return ""
    return out.stdout.decode(errors="replace") if out.returncode == 0 else ""


def clipboard_targets():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"], capture_output=True,
                          text=True).stdout.split()


def window_name(window):
    return subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True, text=True).stdout.strip()


def geometry(window):
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click(at):
    xdotool("mousemove", *at)
    xdotool("click", 1)


def new_window(what, before, wide=0):
    """Waits for a window that was not among before (the tool windows shown with the main window
    are), wider than wide."""
    return wait_for(what, lambda: next((w for w in visible_windows() if w not in before and geometry(w)[2] > wide),
                                       None))


def drag_panel(window, to):
    """Moves a tool window by its caption, out of the main window's way."""
    x, y, _, _ = geometry(window)
    xdotool("mousemove", x + PANEL_CAPTION[0], y + PANEL_CAPTION[1])
    xdotool("mousedown", 1)
    for step in range(1, 11):
        xdotool("mousemove", x + PANEL_CAPTION[0] + (to[0] - x) * step // 10,
                y + PANEL_CAPTION[1] + (to[1] - y) * step // 10)
        time.sleep(0.02)  # paces the drag: motion events sent at once may move the window as one
    xdotool("mouseup", 1)
    wait_for("the panel to move", lambda: abs(geometry(window)[0] - to[0]) < 20)


def window_named(part):
    def probe():
        for w in visible_windows():
            if part in window_name(w):
                return w
        return None
    return probe


def main_window_named(part):
    """The main window, once its tool windows, which come just after it, are up too (their
    colour toolbar always is): nothing appears after that to be taken for a menu or a dialog."""
    named = window_named(part)
    colours = window_named("Color")

    def probe():
        return named() if colours() else None
    return probe


def make_fixture(path, sizes):
    """An icon with transparent corners and a colour per quadrant, red at the top left."""
    base = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for x in range(32):
        for y in range(32):
            if 2 <= x < 30 and 2 <= y < 30:
                base.putpixel((x, y), (200 if x < 16 else 20, 40 if y < 16 else 180, 90, 255))
    base.save(path, format="ICO", sizes=sizes)
    return base


@contextlib.contextmanager
def new_home():
    """A temporary home and the program's environment inside it."""
    with tempfile.TemporaryDirectory() as home:
        yield home, program_env(home)


def program_env(home):
    """Settings, data and runtime folders of the program's own, inside home."""
    env = dict(os.environ)
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env.update(QUINDEL_CONFIG_HOME=os.path.join(home, "settings"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=runtime, HOME=home)
    env.pop("QT_QPA_PLATFORM", None)
    return env


@contextlib.contextmanager
def running(args, cwd, env, **more):
    app = subprocess.Popen(args, cwd=cwd, env=env, **more)
    try:
        yield app
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()


@contextlib.contextmanager
def started(args, cwd, env, title):
    """The program running, and its main window once its title holds title."""
    with running(args, cwd, env) as app:
        yield app, wait_for("the main window", main_window_named(title))


def splash_window():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quindel Nemi [0-9.]+$"],
                         capture_output=True, text=True).stdout
    return int(out.split()[0]) if out.split() else None


def close_window(app, window):
    """The window's close button, then the splash window that stays until it is closed, then the
    program must end well."""
    x, y, width, _ = geometry(window)
    xdotool("mousemove", x + width + CLOSE_BUTTON[0], y + CLOSE_BUTTON[1])
    xdotool("click", 1)
    splash = wait_for("the splash window", splash_window)
    # A program that ends too early shows nothing to wait for: it gets a moment to end.
    time.sleep(0.3)
    if app.poll() is not None:
        sys.exit("the program ended before its splash window was closed")
    xdotool("windowfocus", "--sync", splash)
    xdotool("key", "Escape")
    code = app.wait(timeout=TIMEOUT)
    if code != 0:
        sys.exit(f"the program ended with {code}")


def save_as(main_window, path):
    """Save as from the Save button's drop-down, typing the full path into the save dialog."""
    x, y, _, _ = geometry(main_window)
    before = set(visible_windows())
    mapped = set(mapped_windows())
    click((x + SAVE_ARROW[0], y + SAVE_ARROW[1]))
    # On a busy machine the menu shows a while after the click, and may take keys later still:
    # its middle item, "Save as ...", is clicked once the menu is there.
    menu = wait_for("the Save menu", new_mapped_window(mapped, 30))
    mx, my, mw, mh = geometry(menu)
    click((mx + mw // 2, my + mh // 2))
    name_in_save_dialog(before, path)


def name_in_save_dialog(before, path):
    """The save dialog, the window that was not among before: the full path typed, then Enter;
    returns once the file is there."""
    dialog = new_window("the save dialog", before, 200)
    # The save renames a whole temporary file into place: once the file is there, it is complete.
    name_in_dialog(dialog, path, "the saved file", lambda: os.path.exists(path))


def name_in_open_dialog(dialog, path):
    """The full path typed into the open dialog, then Enter; returns once the dialog has gone."""
    name_in_dialog(dialog, path, "the open dialog to take the name", lambda: dialog not in visible_windows())


def name_in_dialog(dialog, path, what, done):
    """The full path typed into a file dialog's name field and Enter, until done."""
    # A dialog that has just shown may not have the keyboard yet, or may fill in its own name over
    # the typed one while it reads the folder: keys go astray, and Enter would take what is
    # left of the name. So the name field is copied to the clipboard and read back, and Enter
    # pressed only once it holds the whole path; while the dialog stays (a completion popup that
    # shows late takes an Enter), all of it again.
    def typed_and_taken():
        if dialog in visible_windows():
            with contextlib.suppress(subprocess.CalledProcessError):  # gone since
                xdotool("windowfocus", "--sync", dialog)
                xdotool("key", "ctrl+a")
                xdotool("type", "--delay", "10", path)
                xdotool("key", "ctrl+a", "ctrl+c")
                if poll(lambda: clipboard_text() == path, 3):
                    xdotool("key", "Return")
        return poll(done, 3)
    wait_for(what, typed_and_taken)


def open_with_dialog(main_window, path):
    """F3 in the main window, the full path typed into the open dialog, Enter."""
    xdotool("windowfocus", "--sync", main_window)
    before = set(visible_windows())
    xdotool("key", "F3")
    chooser = new_window("the open dialog", before, 200)
    xdotool("windowfocus", "--sync", chooser)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "10", path)
    xdotool("key", "Return")


def run(*args, **kwargs):
    return subprocess.run([*map(str, args)], check=True, capture_output=True, **kwargs).stdout


def choose(origin, title, item):
    """A menu's item: its title, then, once the menu is there, the item, each clicked at its place
    in the window; returns once the menu has gone."""
    before = set(mapped_windows())
    click((origin[0] + title[0], origin[1] + title[1]))
    menu = wait_for("the menu", new_mapped_window(before, 30))
    click((origin[0] + item[0], origin[1] + item[1]))
    wait_for("the menu to close", lambda: menu not in mapped_windows())


def message_box(main_window):
    def probe():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quindel Nemi$"],
                             capture_output=True, text=True)
        found = [int(w) for w in out.stdout.split() if int(w) != main_window]
        return found[0] if found else None
    return probe


def saved_images(path):
    """The images of an icon file, as icotool extracts them."""
    with tempfile.TemporaryDirectory() as out:
        run("icotool", "-x", "-o", out, path)
        images = []
        for name in sorted(os.listdir(out)):
            with Image.open(os.path.join(out, name)) as image:
                images.append(image.convert("RGBA"))
        return images


def save_and_read(origin, file_menu, save_item, path, main_window):
    """Save from the File menu, Yes to the question, then the file's images."""
    before = os.stat(path).st_mtime_ns
    choose(origin, file_menu, save_item)
    question = wait_for("the question whether to save", message_box(main_window))
    xdotool("windowfocus", "--sync", question)
    xdotool("key", "Return")  # Yes
    # The save renames a whole temporary file into place: a new time stamp is the whole new file.
    wait_for("the saved file", lambda: os.stat(path).st_mtime_ns != before)
    return saved_images(path)


# Centres of the library toolbar's New and Save buttons, from its top-left corner: New at (4, 16)
# and Save at (4, 38) dialog units, 26 x 22 units each.
LIBRARY_NEW = (25, 44)
LIBRARY_SAVE = (25, 80)
# The Open button's drop-down arrow, in the corner of the button at (30, 16) units, 11 pixels square.
LIBRARY_OPEN_ARROW = (79, 56)


def titled(name):
    """A visible window whose whole title is name."""
    def probe():
        return next((w for w in visible_windows() if window_name(w) == name), None)
    return probe


def click_in(window, point):
    x, y, _, _ = geometry(window)
    click((x + point[0], y + point[1]))


def new_library_saved(path):
    """A new library of the document from the library toolbar, saved under path with the
    toolbar's Save; answers wrestool's listing of the saved file as its icon groups and images."""
    toolbar = wait_for("the library toolbar", titled("Library"))
    settle(toolbar)
    click_in(toolbar, LIBRARY_NEW)
    library_window = wait_for("the library window", titled("Library icons"))
    wait_for("the new library's caption", window_named("new library.icl"))
    before = set(visible_windows()) | {library_window}
    click_in(toolbar, LIBRARY_SAVE)
    name_in_save_dialog(before, path)
    wait_for("the saved library's caption", window_named(os.path.basename(path)))
    listing = run("wrestool", "-l", path, text=True).splitlines()
    return [line for line in listing if "--type=14" in line], [line for line in listing if "--type=3" in line]
