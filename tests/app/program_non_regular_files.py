#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server is given a named pipe with an
icon's name, on its command line and then through the open dialog (F3), and one with a library's
name on its command line. Each time a warning box comes up, though nothing ever writes into the
pipe; once it is answered the editor goes on answering, opens a real icon, and ends well. Run
under xvfb-run; argument: the program."""

import os
import stat
import sys

from xprogram import (close_window, make_fixture, message_box, new_home, open_with_dialog, started,
                      visible_windows, wait_for, window_named, xdotool)


# The main window's caption while no file is open: the warning box is titled "Quindel Nemi" alone.
MAIN_CAPTION = "by Dravik Software"


def answer_warning(main_window, what):
    """The warning box about the pipe, answered with Enter (its one button, OK)."""
    box = wait_for(f"the warning about {what}", message_box(main_window))
    xdotool("windowfocus", "--sync", box)
    xdotool("key", "Return")
    wait_for("the warning to close", lambda: box not in visible_windows())


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        pipe = os.path.join(work, "p.ico")
        os.mkfifo(pipe)
        make_fixture(os.path.join(work, "real.ico"), [(16, 16)])

        # The pipe named on the command line, as from a terminal: the window comes up and warns.
        with started([program, "p.ico"], work, env, MAIN_CAPTION) as (app, main_window):
            answer_warning(main_window, "the pipe on the command line")
            if window_named("p.ico")():
                sys.exit("the pipe became the document")

            open_with_dialog(main_window, pipe)
            answer_warning(main_window, "the pipe from the open dialog")

            # The editor answers: a real icon opens through the same dialog.
            open_with_dialog(main_window, os.path.join(work, "real.ico"))
            main_window = wait_for("the real icon in the editor", window_named("real.ico"))
            close_window(app, main_window)
        # A pipe with a library's name on the command line goes to the library: a warning too.
        library_pipe = os.path.join(work, "p.icl")
        os.mkfifo(library_pipe)
        with started([program, "p.icl"], work, env, MAIN_CAPTION) as (app, main_window):
            answer_warning(main_window, "the library pipe on the command line")
            close_window(app, main_window)
        if not all(stat.S_ISFIFO(os.stat(p).st_mode) for p in (pipe, library_pipe)):
            sys.exit("a pipe changed")
        with open(os.path.join(work, "real.ico"), "rb") as icon:
            if icon.read(4) != b"\0\0\1\0":
                sys.exit("the real icon changed")
    print("warned about each pipe and went on answering")


if __name__ == "__main__":
    main()
