#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server, started while another
process holds what it waits for and goes on holding it for longer than the program waits: the
lock of its settings file (also until after it ends), the socket a copy of it offers exports on,
the clipboard (a holder that never answers), the session bus (one that never answers, and one
that lets it in and then never answers its first call). Each time the window comes up and
answers, the program says what it waited for where there is something to say, and nothing it
set is lost. Run under xvfb-run; arguments: the program and the case's name."""

import os
import socket
import subprocess
import sys
import textwrap

from xprogram import (close_window, message_box, new_home, running, visible_windows, wait_for, window_named,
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

# Takes the clipboard of the X server and never reads a request for it.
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
clipboard = x.XInternAtom(display, b"CLIPBOARD", 0)
x.XSetSelectionOwner(display, clipboard, window, 0)
if x.XGetSelectionOwner(display, clipboard) != window:
    raise SystemExit("the clipboard was not taken")
x.XFlush(display)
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


# Each case: the holder, the program's environment, whether a warning box tells what the program
# waited for, and what its standard error says of it.
def case_settings_lock(home, env):
    folder = os.path.dirname(settings_file(home))
    os.makedirs(folder, exist_ok=True)
    return hold(SETTINGS_LOCK, os.path.join(folder, ".settings.reg.lock")), env, True, ""


def case_export_socket(home, env):
    return hold(FULL_SOCKET, os.path.join(env["XDG_RUNTIME_DIR"], "quindel-nemi-export")), env, False, ""


def case_clipboard(home, env):
    return hold(SILENT_CLIPBOARD, env=env), env, True, ""


def case_session_bus(home, env):
    bus = os.path.join(home, "bus")
    return (hold(SILENT_BUS, bus), dict(env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={bus}"), False,
            "The session bus (unix:path=" + bus + ") did not answer")


def case_session_bus_hello(home, env):
    bus = os.path.join(home, "bus")
    return (hold(SILENT_AFTER_GREETING, bus), dict(env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={bus}"), False,
            "The session bus (unix:path=" + bus + ") did not answer the first call (Hello) of a client")


CASES = {
    "settings-lock": case_settings_lock,
    "export-socket": case_export_socket,
    "clipboard": case_clipboard,
    "session-bus": case_session_bus,
    "session-bus-hello": case_session_bus_hello,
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


def main():
    program = os.path.abspath(sys.argv[1])
    case = sys.argv[2]
    if case == "settings-at-exit":
        settings_at_exit(program)
        return
    with new_home() as (home, env):
        holder, env, warns, says = CASES[case](home, env)
        errors = os.path.join(home, "errors.txt")
        try:
            with open(errors, "w") as error_file, running([program], home, env, stderr=error_file) as app:
                main_window = wait_for("the main window", main_window_named("Quindel Nemi"))
                if warns:
                    box = wait_for("the warning of what the program waited for", message_box(main_window))
                    xdotool("windowfocus", "--sync", box)
                    xdotool("key", "Return")
                    wait_for("the warning to close", lambda: box not in visible_windows())
                # The window answers: the search window opens from its key and closes again.
                xdotool("windowfocus", "--sync", main_window)
                xdotool("key", "ctrl+F3")
                search = wait_for("the search window", window_named("Search object"))
                xdotool("windowfocus", "--sync", search)
                xdotool("key", "Escape")
                wait_for("the search window to close", lambda: not window_named("Search object")())
                if holder.poll() is not None:
                    sys.exit("the holder let go before the program went on")
                # Once the other side lets go, what the program set reaches its settings file.
                holder.kill()
                holder.wait()
                close_window(app, main_window)
        finally:
            if holder.poll() is None:
                holder.kill()
                holder.wait()
        with open(settings_file(home), encoding="utf-8") as f:
            if '"ExePath"' not in f.read():
                sys.exit("the first start's settings were lost")
        with open(errors, encoding="utf-8", errors="replace") as f:
            if says not in f.read():
                sys.exit(f"the program did not say {says!r}")
    print(f"{case}: went on past the holder, and lost nothing")


if __name__ == "__main__":
    main()
