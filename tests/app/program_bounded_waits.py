#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server, started while another
process holds what it waits for and goes on holding it for longer than the program waits: the
lock of its settings file (also until after it ends), the settings file itself saved in place,
the socket a copy of it offers exports on, the clipboard (a holder that never answers, and one
that names a picture or text and never sends it, asked by a paste into the window or into a text
field, or by a text field's menu), the selected text a middle click pastes, the session bus (one
that never answers, and one that lets it in and then never answers its first call), icons of its history and of a folder it
searches held as a save of another copy of it holds them, files dragged onto it from a program that
never sends them, text dragged onto a text field from one, and files dragged over the places list
of the open dialog from one. Each time the window comes up and
answers within a deadline well short of what the held waits would cost, the program says what it
waited for where there is something to say, and nothing it set is lost. Run under xvfb-run;
arguments: the program, the case's name and the drag and drop source (xdnd_source.c)."""

import os
import re
import select
import socket
import subprocess
import sys
import textwrap
import time

from program_ani_preview import write_animation
from xprogram import (click_in, close_window, geometry, make_fixture, mapped_windows, message_box,
                      new_home, new_mapped_window, poll, running, visible_windows, wait_for, window_named,
                      main_window_named, xdotool)

# A holder is a program of its own that says "holding" once it holds, and then holds until the
# test lets it go (closes its input) or ends it: it never waits a fixed time.
SETTINGS_LOCK = """
import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)
fcntl.flock(fd, fcntl.LOCK_EX)
print("holding", flush=True)
sys.stdin.read()
"""

# Listens with no room in its queue and fills it with connections nobody takes.
FULL_SOCKET = """
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(0)
clients = []
while True:
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.setblocking(False)
    try:
        client.connect(sys.argv[1])
    except BlockingIOError:
        break
    clients.append(client)
print("holding", flush=True)
sys.stdin.read()
"""

# Takes the clipboard of the X server (or the selection named) and never reads a request for it.
SILENT_CLIPBOARD = """
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 \
    + [ctypes.c_ulong] * 2
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
# The clipboard unless another selection is named (PRIMARY: the selected text).
clipboard = x.XInternAtom(display, (sys.argv[1:] or ["CLIPBOARD"])[0].encode(), 0)
x.XSetSelectionOwner(display, clipboard, window, 0)
if x.XGetSelectionOwner(display, clipboard) != window:
    raise SystemExit("the clipboard was not taken")
x.XFlush(display)
print("holding", flush=True)
sys.stdin.read()
"""

# Takes the clipboard of the X server and names a PNG picture when asked what it holds, but never
# sends it.
SILENT_DATA_CLIPBOARD = SILENT_CLIPBOARD.replace("""print("holding", flush=True)
sys.stdin.read()
""", """
class Request(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]
class Notify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]
class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("request", Request), ("notify", Notify), ("pad", ctypes.c_long * 24)]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
targets = x.XInternAtom(display, b"TARGETS", 0)
offered = (ctypes.c_ulong * 2)(targets, x.XInternAtom(display, b"image/png", 0))
print("holding", flush=True)
event = Event()
while True:
    x.XNextEvent(display, ctypes.byref(event))
    if event.type != 30 or event.request.target != targets:  # SelectionRequest: only the names
        continue
    request = event.request
    x.XChangeProperty(display, request.requestor, request.property, 4, 32, 0, offered, 2)  # ATOM
    answer = Event()
    answer.notify.type = 31  # SelectionNotify
    answer.notify.requestor, answer.notify.selection = request.requestor, request.selection
    answer.notify.target, answer.notify.property, answer.notify.time = request.target, request.property, request.time
    x.XSendEvent(display, request.requestor, 0, 0, ctypes.byref(answer))
    x.XFlush(display)
""")

# The same, naming text.
SILENT_TEXT_CLIPBOARD = SILENT_DATA_CLIPBOARD.replace('b"image/png"', 'b"UTF8_STRING"')

# Takes the clipboard (or the selection named after the text) with the text given, through xclip,
# which answers every question.
TEXT_CLIPBOARD = """
import subprocess, sys
selection = (sys.argv[2:] or ["clipboard"])[0]
xclip = subprocess.Popen(["xclip", "-selection", selection, "-quiet"], stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
xclip.stdin.write(sys.argv[1].encode())
xclip.stdin.close()
while subprocess.run(["xclip", "-selection", selection, "-o"], capture_output=True).stdout != sys.argv[1].encode():
    pass
print("holding", flush=True)
sys.stdin.read()
"""

# Holds each file as a save in place of the program holds it (another copy stopped in the middle of
# such a save): flock's lock of the whole file, and the record lock of the one byte, far past any
# file's end, by which its saves say that they hold a file.
HELD_AS_SAVED = """
import fcntl, os, sys
held = []
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDWR)
    fcntl.flock(fd, fcntl.LOCK_EX)
    fcntl.lockf(fd, fcntl.LOCK_EX, 1, 2 ** 63 - 2)
    held.append(fd)
print("holding", flush=True)
sys.stdin.read()
"""

# Another program's lock of a file.
FILE_LOCK = """
import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.flock(fd, fcntl.LOCK_EX)
print("holding", flush=True)
sys.stdin.read()
"""

# A session bus that takes every connection and never says a word.
SILENT_BUS = """
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
print("holding", flush=True)
clients = []
while True:
    clients.append(server.accept()[0])
"""

# A session bus that lets every client in and then never answers its first call.
SILENT_AFTER_GREETING = """
import socket, sys, threading
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
print("holding", flush=True)
def let_in(client):
    client.recv(256)
    client.sendall(b"OK 0123456789abcdef0123456789abcdef\\r\\n")
    threading.Event().wait()
while True:
    threading.Thread(target=let_in, args=(server.accept()[0],), daemon=True).start()
"""


def hold(script, *args, env=None):
    holder = subprocess.Popen([sys.executable, "-c", textwrap.dedent(script), *args], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True, env=env)
    if holder.stdout.readline().strip() != "holding":
        sys.exit("the holder did not take hold")
    return holder


def settings_file(home):
    return os.path.join(home, "settings", "settings.reg")


# What one case sets up: the holder, the program's environment, whether a warning box tells what
# the program waited for at its start, and what its standard error says of it; where the program
# starts, and what the user then does while the holder holds (the window answering in time).
class Case:
    def __init__(self, holder, env, warns, says, cwd=None, act=None, args=()):
        self.holder, self.env, self.warns, self.says, self.cwd, self.act = holder, env, warns, says, cwd, act
        self.args = args


def within(what, seconds, probe):
    """The probe's answer within seconds: a deadline well short of what a wait on the holder
    would cost, long enough for any machine."""
    result = poll(probe, seconds)
    if not result:
        sys.exit(f"{what} took longer than {seconds} seconds")
    return result


def held_icons(folder, names):
    os.makedirs(folder, exist_ok=True)
    paths = [os.path.join(folder, name) for name in names]
    for path in paths:
        make_fixture(path, [(16, 16)])
    return paths


def first_start(program, home, env):
    """A start and an end of the program, that leaves its settings file."""
    with running([program], home, env) as app:
        close_window(app, wait_for("the main window", main_window_named("Quindel Nemi")))


def case_settings_lock(program, home, env):
    folder = os.path.dirname(settings_file(home))
    os.makedirs(folder, exist_ok=True)
    return Case(hold(SETTINGS_LOCK, os.path.join(folder, ".settings.reg.lock")), env, True, "")


def case_export_socket(program, home, env):
    return Case(hold(FULL_SOCKET, os.path.join(env["XDG_RUNTIME_DIR"], "quindel-nemi-export")), env, False, "")


def case_clipboard(program, home, env):
    return Case(hold(SILENT_CLIPBOARD, env=env), env, True, "")


def dismiss(main_window, what, seconds=10):
    box = within(what, seconds, message_box(main_window))
    xdotool("windowfocus", "--sync", box)
    xdotool("key", "Return")
    wait_for("the message to close", lambda: box not in visible_windows())


def paste_from_silent_holder(app, main_window):
    """A paste asks for the picture the holder names: it waits two seconds for it at most, and the
    program says that the holder does not answer (a wait at every question would take half a
    minute)."""
    xdotool("windowfocus", "--sync", main_window)
    xdotool("key", "ctrl+v")
    dismiss(main_window, "the word that the clipboard's holder does not answer")
    # Not asked again until the clipboard changes: the next paste says nothing, and costs nothing.
    xdotool("windowfocus", "--sync", main_window)
    xdotool("key", "ctrl+v")


def case_clipboard_data(program, home, env):
    return Case(hold(SILENT_DATA_CLIPBOARD, env=env), env, False, "", act=paste_from_silent_holder)


def case_held_history(program, home, env):
    """Icons of the history held: the window comes up without waiting for them (a wait of ten
    seconds for each would keep it down past the deadline)."""
    files = held_icons(os.path.join(home, "work"), [f"held{n}.ico" for n in range(4)])
    for path in files:  # each opened once, into the history
        with running([program, path], home, env) as app:
            close_window(app, wait_for("the icon", main_window_named(os.path.basename(path))))
    return Case(hold(HELD_AS_SAVED, *files), env, False, "")


def search_and_close(app, main_window):
    """The search window scans a folder of held icons; it closes at once when asked, though its
    scan waits for a held icon."""
    xdotool("windowfocus", "--sync", main_window)
    xdotool("key", "ctrl+F3")
    search = wait_for("the search window", window_named("Search object"))
    xdotool("windowfocus", "--sync", search)
    xdotool("key", "Escape")
    within("the search window to close", 5, lambda: not window_named("Search object")())


def case_held_scan(program, home, env):
    folder = os.path.join(home, "held")
    files = held_icons(folder, [f"held{n}.ico" for n in range(3)])
    return Case(hold(HELD_AS_SAVED, *files), env, False, "", cwd=folder, act=search_and_close)


def case_session_bus(program, home, env):
    bus = os.path.join(home, "bus")
    return Case(hold(SILENT_BUS, bus), dict(env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={bus}"), False,
                "The session bus (unix:path=" + bus + ") did not answer")


def case_session_bus_hello(program, home, env):
    bus = os.path.join(home, "bus")
    return Case(hold(SILENT_AFTER_GREETING, bus), dict(env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={bus}"), False,
                "The session bus (unix:path=" + bus + ") did not answer the first call (Hello) of a client")


FILE_MENU = (22, 34)  # the File menu's title in the main window


def drop_from_silent_source(app, main_window, at=None):
    """Files dragged onto the window (at a point from its bottom-right corner, its middle when none
    is given) from a program that takes the drop's selection and never sends them: the window waits
    two seconds for them at most, where the toolkit's own reading waits five for each question, says
    so, and the File menu opens well before that. The source is the case's holder."""
    x, y, width, height = geometry(main_window)
    point = (x + width + at[0], y + height + at[1]) if at else (x + width // 2, y + height // 2)
    source = subprocess.Popen([DRAG_SOURCE, "--hang", str(main_window), str(point[0]), str(point[1]),
                               "file:///never/sent.ico"], stdout=subprocess.PIPE, text=True)
    for line in ("accepted", "dropped"):
        if source.stdout.readline().strip() != line:
            source.kill()
            sys.exit(f"the drag source did not say {line!r}")
    # Once its bound has passed the program says that nothing was dropped, and why.
    box = within("the warning that the drag source did not answer", 4.5, message_box(main_window))
    xdotool("windowfocus", "--sync", box)
    xdotool("key", "Return")
    wait_for("the warning to close", lambda: box not in visible_windows())
    before = set(mapped_windows())
    click_in(main_window, FILE_MENU)
    menu = within("the File menu after the drop", 4.5, new_mapped_window(before, 30))
    xdotool("key", "Escape")
    wait_for("the File menu to close", lambda: menu not in mapped_windows())
    return source


DROP_SILENT = "The program the files were dragged from did not answer for 2 seconds"


def case_drop(program, home, env):
    return Case(None, env, False, DROP_SILENT, act=drop_from_silent_source)


# The centre of the animation rate's field, from the main window's bottom-right corner.
RATE_FIELD = (-17, -70)


def case_drop_on_rate(program, home, env):
    """The drop lands on the animation rate's field of an animated cursor's window, which takes it
    as the window does (a text field of the toolkit would read the files as text, with the toolkit's
    waits)."""
    path = os.path.join(home, "spin.ani")
    write_animation(path, [10, 10, 10])
    return Case(None, env, False, DROP_SILENT, args=(path,),
                act=lambda app, main_window: drop_from_silent_source(app, main_window, RATE_FIELD))


def rate_field(main_window):
    """Clicks the animation rate's field, which takes the keys then."""
    x, y, width, height = geometry(main_window)
    xdotool("mousemove", x + width + RATE_FIELD[0], y + height + RATE_FIELD[1])
    xdotool("click", 1)


def answers(main_window, what):
    """The File menu opens well before a wait of the toolkit's (five seconds) would have ended."""
    before = set(mapped_windows())
    click_in(main_window, FILE_MENU)
    menu = within(f"the File menu after {what}", 4.5, new_mapped_window(before, 30))
    xdotool("key", "Escape")
    wait_for("the File menu to close", lambda: menu not in mapped_windows())


def paste_and_menu_on_rate(app, main_window, first):
    """In the rate's field, first a paste (Ctrl+V) or the field's menu (a right click), then both:
    a holder not yet known silent is asked with the bound of a paste, the program says that it
    did not answer, and then neither asks it again."""
    rate_field(main_window)
    if first == "paste":
        xdotool("key", "ctrl+v")
    else:
        xdotool("click", 3)
    # The bound of two seconds has passed, not the toolkit's five (which would say nothing).
    box = within("the word that the clipboard's holder does not answer", 4.5, message_box(main_window))
    xdotool("windowfocus", "--sync", box)
    xdotool("key", "Return")
    wait_for("the message to close", lambda: box not in visible_windows())
    rate_field(main_window)
    xdotool("key", "ctrl+v")
    xdotool("click", 3)
    answers(main_window, "a paste and a right click on the rate")


# Amid the masks in the search window's masks box (the window at its first-start size), from its top-left
# corner: past the start, where the box's cursor stands as the window opens.
MASKS_FIELD = (440, 18)
TYPE_LIST = (755, 18)  # the search window's list of the kinds of object searched for
DROPPED_TEXT = "dropped,"


def drag_text(window, at, text, hang):
    """Text dragged onto the window at a point from its top-left corner."""
    x, y, _, _ = geometry(window)
    source = subprocess.Popen([DRAG_SOURCE, *(["--hang"] if hang else []), "--text", str(window), str(x + at[0]),
                               str(y + at[1]), text], stdout=subprocess.PIPE, text=True)
    for line in ("accepted", "dropped"):
        if source.stdout.readline().strip() != line:
            source.kill()
            sys.exit(f"the drag source did not say {line!r}")
    return source


def told_finished(source):
    """The drag source hears that the drop is over: a source left without it waits on."""
    if not select.select([source.stdout], [], [], 30)[0] or source.stdout.readline().strip() != "finished":
        sys.exit("the drag source was not told that the drop is over")


def settings_masks(home):
    with open(settings_file(home), encoding="utf-8") as f:
        found = re.search(r'"Masks"="([^"]*)"', f.read())
    return found.group(1) if found else None


def silent_then_answering_drop(main_window, window, at, between, after):
    """Text dragged onto the window at a point from a program that never sends it: the window says
    so within the bound and ends the drop; then, after between(), the text of a source that
    answers, which after() looks for. The silent source goes on holding its selection: it is
    returned as the case's holder."""
    silent = drag_text(window, at, "never sent", hang=True)
    try:
        dismiss(main_window, "the warning that the drag source did not answer", 4.5)
        told_finished(silent)
        between()
        answering = drag_text(window, at, DROPPED_TEXT, hang=False)
        told_finished(answering)
        answering.wait()
        after()
    except BaseException:
        silent.kill()
        silent.wait()
        raise
    return silent


def drop_text_on_masks(app, main_window, home):
    """Text dragged onto the search window's masks box from a program that never sends it: the
    window waits two seconds for it at most (the toolkit would wait five for each form of text it
    asks for, and say nothing), says so, the drop ends, and the box keeps its masks. Then the text
    of a source that answers lands where it was dropped, not at the box's cursor."""
    # The masks the box starts with, as the search window keeps them when it closes.
    search_and_close(app, main_window)
    masks_before = wait_for("the masks in the settings", lambda: settings_masks(home))
    xdotool("windowfocus", "--sync", main_window)
    xdotool("key", "ctrl+F3")
    search = wait_for("the search window", window_named("Search object"))

    def answers():
        # Its list of kinds opens well before a wait of the toolkit's (five seconds) would have ended.
        before = set(mapped_windows())
        click_in(search, TYPE_LIST)
        kinds = within("the list of kinds after the drop", 4.5, new_mapped_window(before, 30))
        xdotool("key", "Escape")
        wait_for("the list to close", lambda: kinds not in mapped_windows())

    def landed():
        xdotool("windowfocus", "--sync", search)
        xdotool("key", "Escape")
        wait_for("the search window to close", lambda: not window_named("Search object")())
        masks = wait_for("the dropped text in the settings", lambda: settings_masks(home) != masks_before
                         and settings_masks(home))
        if masks.startswith(DROPPED_TEXT) or masks.replace(DROPPED_TEXT, "", 1) != masks_before:
            sys.exit(f"the masks are {masks!r}: the text did not land where it was dropped, alone")

    return silent_then_answering_drop(main_window, search, MASKS_FIELD, answers, landed)


def case_drop_text_on_field(program, home, env):
    return Case(None, env, False, DROP_SILENT, act=lambda app, main_window: drop_text_on_masks(app, main_window, home))


TYPE_BUTTON = (380, 88)  # the main window's document type button (an animated cursor's window)
TITLE_AREA = (100, 90)  # the title's text area in the animated cursor's properties


def drop_text_on_title(app, main_window):
    """The same on the title of an animated cursor's properties, a text area, for which the toolkit
    would ask the source at every move of the drag as well: the drag is taken at once, a silent
    source is told of, the title stays empty; then an answering source's text is the title."""
    before = set(mapped_windows())
    click_in(main_window, TYPE_BUTTON)
    wait_for("the type menu", new_mapped_window(before, 30))
    xdotool("key", "Up")  # its last item: the properties
    xdotool("key", "Return")
    properties = wait_for("the properties", window_named("Animated cursor properties"))

    def landed():
        # The title, read back through a copy of it.
        click_in(properties, TITLE_AREA)
        xdotool("key", "ctrl+a")
        xdotool("key", "ctrl+c")
        wait_for(f"{DROPPED_TEXT!r} alone as the title", lambda: subprocess.run(
            ["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True).stdout == DROPPED_TEXT)
        xdotool("key", "Escape")
        wait_for("the properties to close", lambda: not window_named("Animated cursor properties")())

    return silent_then_answering_drop(main_window, properties, TITLE_AREA, lambda: None, landed)


def case_drop_text_on_area(program, home, env):
    return Case(None, env, False, DROP_SILENT, args=(animation(home),), act=drop_text_on_title)


def animation(home):
    """An animated cursor, whose window has the animation rate's field."""
    path = os.path.join(home, "spin.ani")
    write_animation(path, [10, 10, 10])
    return path


def case_paste_on_rate(program, home, env):
    return Case(hold(SILENT_TEXT_CLIPBOARD, env=env), env, False, "", args=(animation(home),),
                act=lambda app, main_window: paste_and_menu_on_rate(app, main_window, "paste"))


def case_menu_on_rate(program, home, env):
    return Case(hold(SILENT_TEXT_CLIPBOARD, env=env), env, False, "", args=(animation(home),),
                act=lambda app, main_window: paste_and_menu_on_rate(app, main_window, "menu"))


def paste_from_known_silent(app, main_window):
    """A holder the program found silent as it started (and said so) is not asked by a paste into
    the rate's field (either key), nor by the field's menu."""
    for key in ("ctrl+v", "shift+Insert"):
        rate_field(main_window)
        xdotool("key", key)
        answers(main_window, f"a paste ({key}) into the rate")
    rate_field(main_window)
    xdotool("click", 3)
    answers(main_window, "a right click on the rate")


# The rate the animation has, written otherwise: the document stays as it was.
PASTED = "010"


def rate_field_says(text):
    """The rate's field holds the text (read back through a copy of the field's text)."""
    xdotool("key", "ctrl+a")
    xdotool("key", "ctrl+c")
    def copied():
        out = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True)
        return out.stdout == text
    wait_for(f"{text!r} in the rate's field", copied)


def paste_text_on_rate(app, main_window):
    """A holder that answers: its text is pasted into the rate's field, and the field's menu opens."""
    rate_field(main_window)
    xdotool("key", "ctrl+a")
    xdotool("key", "ctrl+v")
    rate_field_says(PASTED)
    before = set(mapped_windows())
    xdotool("click", 3)
    menu = wait_for("the rate field's menu", new_mapped_window(before, 30))
    xdotool("key", "Escape")
    wait_for("the menu to close", lambda: menu not in mapped_windows())


def case_paste_text_on_rate(program, home, env):
    return Case(hold(TEXT_CLIPBOARD, PASTED, env=env), env, False, "", args=(animation(home),),
                act=paste_text_on_rate)


# The left end of the rate's field, from the main window's bottom-right corner.
RATE_FIELD_START = (-29, -70)


def middle_click(main_window, at):
    x, y, width, height = geometry(main_window)
    xdotool("mousemove", x + width + at[0], y + height + at[1])
    xdotool("click", 2)


def middle_click_on_rate(app, main_window):
    """A middle click in the rate's field pastes the selected text of another program that names
    text and never sends it: the program waits two seconds for it at most (the toolkit's own
    paste would wait five for each question, and say nothing), says so, pastes nothing, and does
    not ask again (the next click costs nothing). Then a holder that answers: its text goes where
    the click was, before the field's text (the rate stays, so that the document does too)."""
    rate_field(main_window)
    middle_click(main_window, RATE_FIELD)
    box = within("the word that the selected text's holder does not answer", 4.5, message_box(main_window))
    xdotool("windowfocus", "--sync", box)
    xdotool("key", "Return")
    wait_for("the message to close", lambda: box not in visible_windows())
    middle_click(main_window, RATE_FIELD)
    answers(main_window, "a middle click on the rate")
    rate_field(main_window)
    rate_field_says("10")
    # The selection of the copy above is the program's own: the answering holder takes it after.
    holder = hold(TEXT_CLIPBOARD, "0", "primary")
    try:
        # The field has the keys still (a click now could be a double click, which selects).
        xdotool("key", "End")
        middle_click(main_window, RATE_FIELD_START)
        rate_field_says(PASTED)
    finally:
        holder.kill()
        holder.wait()


def case_primary_on_rate(program, home, env):
    return Case(hold(SILENT_TEXT_CLIPBOARD, "PRIMARY", env=env), env, False,
                "The program that holds the selected text did not answer for 2 seconds",
                args=(animation(home),), act=middle_click_on_rate)


def case_clipboard_on_rate(program, home, env):
    return Case(hold(SILENT_CLIPBOARD, env=env), env, True, "", args=(animation(home),),
                act=paste_from_known_silent)


def drag_over_places(app, main_window):
    """Files dragged from a program that never sends them over the places list of the open dialog
    (the toolkit's own file dialog), which would ask for their list as the drag enters, with the
    toolkit's waits: the list refuses the drag at once, and the dialog answers."""
    xdotool("windowfocus", "--sync", main_window)
    before = set(visible_windows())
    xdotool("key", "F3")
    dialog = wait_for("the open dialog", lambda: next(iter(set(visible_windows()) - before), None))
    x, y, _, _ = geometry(dialog)
    source = subprocess.Popen([DRAG_SOURCE, "--hang", str(dialog), str(x + PLACES_LIST[0]), str(y + PLACES_LIST[1]),
                               "file:///never/sent.ico"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        within("the places list's answer to the drag", 4.5, lambda: source.poll() is not None)
    finally:
        if source.poll() is None:
            source.kill()
    if "refused" not in source.stderr.read():
        sys.exit("the places list took the drag")
    xdotool("windowfocus", "--sync", dialog)
    xdotool("key", "Escape")
    wait_for("the open dialog to close", lambda: dialog not in visible_windows())


PLACES_LIST = (50, 150)  # below the places of the open dialog's list, from the dialog's corner


def case_drag_over_places(program, home, env):
    return Case(None, env, False, "", act=drag_over_places)


CASES = {
    "settings-lock": case_settings_lock,
    "export-socket": case_export_socket,
    "clipboard": case_clipboard,
    "clipboard-data": case_clipboard_data,
    "held-history": case_held_history,
    "held-scan": case_held_scan,
    "session-bus": case_session_bus,
    "session-bus-hello": case_session_bus_hello,
    "drop": case_drop,
    "drop-on-rate": case_drop_on_rate,
    "paste-on-rate": case_paste_on_rate,
    "menu-on-rate": case_menu_on_rate,
    "clipboard-on-rate": case_clipboard_on_rate,
    "paste-text-on-rate": case_paste_text_on_rate,
    "primary-on-rate": case_primary_on_rate,
    "drop-text-on-field": case_drop_text_on_field,
    "drop-text-on-area": case_drop_text_on_area,
    "drag-over-places": case_drag_over_places,
}


def pending_files(home):
    folder = os.path.dirname(settings_file(home))
    return [name for name in os.listdir(folder) if name.startswith("settings.reg.pending-")]


def settings_at_exit(program):
    """The lock of the settings is held from before the start until after the end: the program
    says at its end that it kept its settings aside, and the next start writes them in."""
    with new_home() as (home, env):
        folder = os.path.dirname(settings_file(home))
        os.makedirs(folder, exist_ok=True)
        holder = hold(SETTINGS_LOCK, os.path.join(folder, ".settings.reg.lock"))
        errors = os.path.join(home, "errors.txt")
        try:
            with open(errors, "w") as error_file, running([program], home, env, stderr=error_file) as app:
                main_window = wait_for("the main window", main_window_named("Quindel Nemi"))
                box = wait_for("the warning of what the program waited for", message_box(main_window))
                xdotool("windowfocus", "--sync", box)
                xdotool("key", "Return")
                wait_for("the warning to close", lambda: box not in visible_windows())
                close_window(app, main_window)
            if holder.poll() is not None:
                sys.exit("the holder let go before the program ended")
        finally:
            holder.kill()
            holder.wait()
        with open(errors, encoding="utf-8", errors="replace") as f:
            said = f.read()
        if "the next start writes them into the settings" not in said:
            sys.exit(f"the program did not say where its settings went: {said!r}")
        if len(pending_files(home)) != 1:
            sys.exit(f"the settings were not kept beside the settings file: {os.listdir(folder)}")
        if os.path.exists(settings_file(home)):
            sys.exit("the settings file was written while the lock was held")
        with running([program], home, env) as app:
            main_window = wait_for("the main window", main_window_named("Quindel Nemi"))
            close_window(app, main_window)
        with open(settings_file(home), encoding="utf-8") as f:
            if '"ExePath"' not in f.read():
                sys.exit("the first start's settings were lost")
        if pending_files(home):
            sys.exit("the kept settings stayed after they were written")
    print("settings-at-exit: the settings kept at the end went in at the next start")


def held_settings(program):
    """The settings file saved in place (it has a second name) and locked by another program from
    before the start until after the end: the first write (the search window's place as it
    closes) waits for it and the program says so;
    the later ones give up at once, so that settings changed (the search window keeps its place
    each time it closes) and the end cost no wait each. At the end the settings are kept beside
    the file, and the next start writes them in."""
    with new_home() as (home, env):
        first_start(program, home, env)
        os.link(settings_file(home), os.path.join(home, "settings-second-name.reg"))
        holder = hold(FILE_LOCK, settings_file(home))
        errors = os.path.join(home, "errors.txt")
        try:
            with open(errors, "w") as error_file, running([program], home, env, stderr=error_file) as app:
                main_window = wait_for("the main window", main_window_named("Quindel Nemi"))
                for cycle in range(5):
                    search_and_close(app, main_window)
                    # The first settings written since the start (the search window's place) wait
                    # for the held file, and the program says so.
                    if cycle == 0:
                        dismiss(main_window, "the warning that the settings file is held")
                close_window(app, main_window)
            if holder.poll() is not None:
                sys.exit("the holder let go before the program ended")
        finally:
            holder.kill()
            holder.wait()
        if len(pending_files(home)) != 1:
            sys.exit(f"the settings were not kept beside the settings file: {os.listdir(os.path.dirname(settings_file(home)))}")
        with running([program], home, env) as app:
            close_window(app, wait_for("the main window", main_window_named("Quindel Nemi")))
        with open(settings_file(home), encoding="utf-8") as f:
            if "Open II dialog" not in f.read():
                sys.exit("the search window's settings were lost")
        if pending_files(home):
            sys.exit("the kept settings stayed after they were written")
    print("held-settings: one wait for the held settings file, and nothing lost")


DRAG_SOURCE = None


def main():
    global DRAG_SOURCE
    program = os.path.abspath(sys.argv[1])
    case = sys.argv[2]
    DRAG_SOURCE = sys.argv[3] if len(sys.argv) > 3 else None
    if case == "settings-at-exit":
        settings_at_exit(program)
        return
    if case == "held-settings":
        held_settings(program)
        return
    with new_home() as (home, env):
        c = CASES[case](program, home, env)
        holder, env = c.holder, c.env
        errors = os.path.join(home, "errors.txt")
        try:
            with open(errors, "w") as error_file, running([program, *c.args], c.cwd or home, env, stderr=error_file) as app:
                main_window = wait_for("the main window", main_window_named("Quindel Nemi"))
                if c.warns:
                    dismiss(main_window, "the warning of what the program waited for")
                if c.act:
                    # A holder that needs the window (a drag source) starts in the act.
                    holder = c.act(app, main_window) or holder
                # The window answers: the search window opens from its key and closes again.
                xdotool("windowfocus", "--sync", main_window)
                xdotool("key", "ctrl+F3")
                search = wait_for("the search window", window_named("Search object"))
                xdotool("windowfocus", "--sync", search)
                xdotool("key", "Escape")
                wait_for("the search window to close", lambda: not window_named("Search object")())
                if holder:
                    if holder.poll() is not None:
                        sys.exit("the holder let go before the program went on")
                    # Once the other side lets go, what the program set reaches its settings file.
                    holder.kill()
                    holder.wait()
                close_window(app, main_window)
        finally:
            if holder and holder.poll() is None:
                holder.kill()
                holder.wait()
        with open(settings_file(home), encoding="utf-8") as f:
            if '"ExePath"' not in f.read():
                sys.exit("the first start's settings were lost")
        with open(errors, encoding="utf-8", errors="replace") as f:
            if c.says not in f.read():
                sys.exit(f"the program did not say {c.says!r}")
    print(f"{case}: went on past the holder, and lost nothing")


if __name__ == "__main__":
    main()
