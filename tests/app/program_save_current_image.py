#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon of three images,
and Ctrl+F2 ("Save only current image") proposes the icon's own name; Enter, then Yes to the
question whether to replace it, writes one image over the file. The program must not believe
the file still holds the other two: exit asks, Cancel keeps the program open, and Yes saves the
whole icon again, as icotool reads it. Run under xvfb-run; argument: the program."""

import contextlib
import os
import subprocess
import sys

from xprogram import (CLOSE_BUTTON, clipboard_text, geometry, make_fixture, message_box, new_home,
                      new_window, poll, splash_window, started, visible_windows, wait_for, xdotool, TIMEOUT)


def icotool_images(path):
    listing = subprocess.run(["icotool", "-l", path], check=True, capture_output=True, text=True).stdout
    return len(listing.splitlines())


def changed(path, before):
    return lambda: os.stat(path).st_mtime_ns != before


def answer(main_window, what, key):
    """The program's question once it is there, answered by a key: Return is its default button."""
    question = wait_for(what, message_box(main_window))
    xdotool("windowfocus", "--sync", question)
    xdotool("key", key)
    wait_for(f"{what} to close", lambda: question not in visible_windows())


def click_close(main_window):
    x, y, width, _ = geometry(main_window)
    xdotool("mousemove", x + width + CLOSE_BUTTON[0], y + CLOSE_BUTTON[1])
    xdotool("click", 1)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        path = os.path.join(work, "three.ico")
        make_fixture(path, [(16, 16), (24, 24), (32, 32)])
        if icotool_images(path) != 3:
            sys.exit("the fixture does not hold three images")

        with started([program, path], work, env, "three.ico") as (app, main_window):
            before = os.stat(path).st_mtime_ns
            windows = set(visible_windows())
            xdotool("windowfocus", "--sync", main_window)
            xdotool("key", "ctrl+F2")
            dialog = new_window("the export dialog", windows, 200)

            # The name the dialog proposes is the icon's own; Enter once the field holds it whole.
            def proposed_and_taken():
                if dialog in visible_windows():
                    with contextlib.suppress(subprocess.CalledProcessError):
                        xdotool("windowfocus", "--sync", dialog)
                        xdotool("key", "ctrl+a", "ctrl+c")
                        if poll(lambda: clipboard_text() == "three.ico", 3):
                            xdotool("key", "Return")
                return poll(message_box(main_window), 3)
            wait_for("the question whether to replace the file", proposed_and_taken)
            answer(main_window, "the question whether to replace the file", "Return")
            wait_for("the one image written", changed(path, before))
            if icotool_images(path) != 1:
                sys.exit(f"icotool lists {icotool_images(path)} images after the export")

            # Exit asks about the two images the file no longer holds; Cancel stays.
            click_close(main_window)
            answer(main_window, "the question on exit", "Escape")
            if poll(lambda: app.poll() is not None or splash_window(), 1):
                sys.exit("exit went on after Cancel")

            # Yes saves the whole icon (after its own question whether to write the file).
            before = os.stat(path).st_mtime_ns
            click_close(main_window)
            answer(main_window, "the question on exit", "Return")
            answer(main_window, "the question whether to write the file", "Return")
            wait_for("the whole icon written", changed(path, before))
            if icotool_images(path) != 3:
                sys.exit(f"icotool lists {icotool_images(path)} images after saving on exit")
            splash = wait_for("the splash window", splash_window)
            xdotool("windowfocus", "--sync", splash)
            xdotool("key", "Escape")
            code = app.wait(timeout=TIMEOUT)
            if code != 0:
                sys.exit(f"the program ended with {code}")
    print("the one-image export left the document unsaved, and exit saved it whole")


if __name__ == "__main__":
    main()
