#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server. The user makes it the
default program for cursors in the file associations dialog (Edit menu), which the desktop
then reports through xdg-mime; chooses the "Aqua" colours in the options (F12) and presses OK;
opens the about box from the program's menu and closes it with Esc; leaves through the splash
window, closing it with a click on the product line written over its picture (the top rows of
the picture close it); starts the program again and finds the colours kept. Run under xvfb-run;
argument: the program."""

import os
import subprocess
import sys
import time

from xprogram import (CLOSE_BUTTON, TIMEOUT, close_window, focused, geometry, mapped_windows, new_home,
                      new_mapped_window, new_window, splash_window, started, visible_windows, wait_for, xdotool)

EDIT_MENU = (59, 34)
CAPTION_ICON = (13, 13)
# The associations dialog grows to fit its texts, and what lies below its explanation moves
# with its bottom and right edges: these are offsets from its left and bottom, and from its
# right and bottom.
CUR_TOGGLE = (39, 121)  # the .cur tick box
ASSOCIATIONS_OK = (153, 22)
FIRST_SCHEME = (43, 62)  # the first row of the options dialog's colour schemes
OPTIONS_OK = (387, 260)
AQUA_CONTROLS = 0xFFCFA4
PRODUCT_LINE = (40, 18)  # the splash window's "Quindel Nemi ..." line, from its top-left corner


def stored_controls_colour(home):
    """The "Controls color" of the program's settings file, or None."""
    with open(os.path.join(home, "settings", "settings.reg"), encoding="utf-8") as f:
        for line in f:
            if line.startswith('"Controls color"='):
                return int(line.split("dword:")[1], 16)
    return None


def xdg_default(env, mime):
    return subprocess.run(["xdg-mime", "query", "default", mime], env=env, capture_output=True,
                          text=True).stdout.strip()


def open_menu(at):
    """The menu under a click at a point, once it is there to take the keys."""
    before = set(mapped_windows())
    xdotool("mousemove", *at)
    xdotool("click", 1)
    wait_for("the menu", new_mapped_window(before, 30))


def dialog_after(before, what):
    """The dialog that was not among before, once it has the keyboard."""
    dialog = new_window(what, before)
    wait_for(f"{what} to take the keys", focused(dialog))
    return dialog


def leave_through_splash_line(app, main_window):
    """The main window's close button, then a click on the splash window's product line: the
    program must end, and end well."""
    x, y, width, _ = geometry(main_window)
    xdotool("mousemove", x + width + CLOSE_BUTTON[0], y + CLOSE_BUTTON[1])
    xdotool("click", 1)
    splash = wait_for("the splash window", splash_window)
    sx, sy, _, _ = geometry(splash)
    xdotool("mousemove", sx + PRODUCT_LINE[0], sy + PRODUCT_LINE[1])
    xdotool("click", 1)
    end = time.time() + TIMEOUT
    while app.poll() is None and time.time() < end:
        time.sleep(0.1)
    if app.poll() is None:
        sys.exit("a click on the splash window's product line did not close it")
    if app.returncode != 0:
        sys.exit(f"the program ended with {app.returncode}")


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        # Another program opens cursors before.
        applications = os.path.join(home, "data", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "viewer.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/true %F\n"
                    "MimeType=image/x-win-bitmap;\n")
        os.makedirs(os.path.join(home, "config"))
        with open(os.path.join(home, "config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nimage/x-win-bitmap=viewer.desktop;\n")

        with started([program], home, env, "Quindel Nemi") as (app, main_window):
            x, y, _, _ = geometry(main_window)

            before = set(visible_windows())
            open_menu((x + EDIT_MENU[0], y + EDIT_MENU[1]))
            xdotool("key", "Up", "Up", "Return")  # File associations ..., above Language
            dialog = dialog_after(before, "the associations dialog")
            dx, dy, dw, dh = geometry(dialog)
            xdotool("mousemove", dx + CUR_TOGGLE[0], dy + dh - CUR_TOGGLE[1])
            xdotool("click", 1)
            xdotool("mousemove", dx + dw - ASSOCIATIONS_OK[0], dy + dh - ASSOCIATIONS_OK[1])
            xdotool("click", 1)
            wait_for("the dialog to close", lambda: dialog not in visible_windows())
            wait_for("cursors to open with the program",
                     lambda: xdg_default(env, "image/x-win-bitmap") == "quindel-nemi.desktop")

            before = set(visible_windows())
            xdotool("windowfocus", "--sync", main_window)
            xdotool("key", "F12")
            options = dialog_after(before, "the options dialog")
            ox, oy, _, _ = geometry(options)
            xdotool("mousemove", ox + FIRST_SCHEME[0], oy + FIRST_SCHEME[1])
            xdotool("click", 1)
            xdotool("key", "Down", "Down", "Down")  # System, System (gradient), Silver, Aqua
            xdotool("mousemove", ox + OPTIONS_OK[0], oy + OPTIONS_OK[1])
            xdotool("click", 1)
            wait_for("the options dialog to close", lambda: options not in visible_windows())
            if stored_controls_colour(home) != AQUA_CONTROLS:
                sys.exit(f"OK stored {stored_controls_colour(home):#x} as the controls colour")

            before = set(visible_windows())
            open_menu((x + CAPTION_ICON[0], y + CAPTION_ICON[1]))
            xdotool("key", "Up", "Up", "Return")  # About ..., above Exit
            about = dialog_after(before, "the about box")
            xdotool("key", "Escape")
            wait_for("the about box to close", lambda: about not in visible_windows())

            leave_through_splash_line(app, main_window)

        # Started again, the program keeps the colours chosen.
        with started([program], home, env, "Quindel Nemi") as (app, main_window):
            close_window(app, main_window)
        if stored_controls_colour(home) != AQUA_CONTROLS:
            sys.exit("the colours chosen were not kept")
    print("associated, colours chosen and kept, about shown, left through the splash window's product line")


if __name__ == "__main__":
    main()
