#!/usr/bin/python3
"""Tried as a new user would, on a desktop: a session bus is there, as in every desktop session,
and the program talks to it as its window is made. The window comes up, its File menu opens with
its items, and the program ends well when closed (under the sanitizers: no leak, no race
report). Run under xvfb-run; argument: the program."""

import os
import subprocess
import sys

from xprogram import (click, close_window, geometry, mapped_windows, new_home, new_mapped_window, started,
                      wait_for, xdotool)

FILE_MENU = (22, 34)
# The File menu's items, not its title alone: well over a dozen rows.
MIN_MENU_HEIGHT = 200


def session_bus():
    """A private session bus, as a desktop session has: the daemon and its address."""
    read, write = os.pipe()
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write}"],
                              pass_fds=(write,))
    os.close(write)
    with os.fdopen(read) as out:
        address = out.readline().strip()
    if not address:
        daemon.kill()
        sys.exit("the session bus did not start")
    return daemon, address


def main():
    program = os.path.abspath(sys.argv[1])
    daemon, address = session_bus()
    try:
        with new_home() as (home, env):
            env["DBUS_SESSION_BUS_ADDRESS"] = address
            with started([program], home, env, "Quindel Nemi") as (app, window):
                x, y, _, _ = geometry(window)
                before = set(mapped_windows())
                click((x + FILE_MENU[0], y + FILE_MENU[1]))
                menu = wait_for("the File menu", new_mapped_window(before, 30))
                height = geometry(menu)[3]
                if height < MIN_MENU_HEIGHT:
                    sys.exit(f"the File menu is {height} pixels high: its items are missing")
                xdotool("key", "Escape")
                wait_for("the menu to close", lambda: menu not in mapped_windows())
                close_window(app, window)
    finally:
        daemon.kill()
        daemon.wait()


if __name__ == "__main__":
    main()
