#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon, the user picks
tools with their keys and their buttons and draws a line, a fill, an ellipse and a pen dot with the mouse on the
canvas, undoes once and saves. The saved pixels must be what the Qt-free canvas makes of the
same strokes (predict_strokes, run with the same settings folder and view size).
Run under xvfb-run; arguments: the program and the predicting program."""

import os
import subprocess
import sys

from PIL import Image

from xprogram import (CANVAS_AT, CANVAS_LESS, SAVE_BUTTON, click, close_window, geometry, make_fixture, new_home,
                      new_window, started, visible_windows, wait_for, xdotool)

# The tool column left of the canvas: buttons 22 pixels square, 24 apart, two a row.
TOOL_COLUMN_AT = (3, 104)
TOOL_BUTTON_STEP = 24
# The tools picked by their buttons rather than their keys, at (row, column) in the tool column.
TOOL_BUTTONS = {"p": (0, 1), "f": (4, 1)}


def predicted(predictor, fixture, view, env):
    out = subprocess.run([predictor, fixture, str(view[0]), str(view[1])], check=True, capture_output=True,
                         text=True, env=env).stdout.splitlines()
    split = next(i for i, line in enumerate(out) if line.startswith("pixels "))
    width, height = map(int, out[split].split()[1:])
    rows = [[int(word, 16) for word in line.split()] for line in out[split + 1:]]
    if len(rows) != height or any(len(row) != width for row in rows):
        sys.exit("the prediction is not a whole picture")
    # Colour words are 0xAARRGGBB.
    pixels = {(x, y): ((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, v >> 24)
              for y, row in enumerate(rows) for x, v in enumerate(row)}
    return out[:split], (width, height), pixels


def perform(actions, window, canvas):
    """Each line of the prediction as the user does it: some tools by their keys, the others by their
    buttons, undo by its key, the mouse on the canvas."""
    for action in actions:
        words = action.split()
        if words[0] == "key" and words[1] not in TOOL_BUTTONS:
            xdotool("key", "--clearmodifiers", words[1])
        elif words[0] == "key":
            row, column = TOOL_BUTTONS[words[1]]
            click((window[0] + TOOL_COLUMN_AT[0] + column * TOOL_BUTTON_STEP + TOOL_BUTTON_STEP // 2,
                   window[1] + TOOL_COLUMN_AT[1] + row * TOOL_BUTTON_STEP + TOOL_BUTTON_STEP // 2))
        elif words[0] == "move":
            xdotool("mousemove", canvas[0] + int(words[1]), canvas[1] + int(words[2]))
        elif words[0] == "down":
            xdotool("mousedown", 1)
        elif words[0] == "up":
            xdotool("mouseup", 1)
        else:
            sys.exit(f"unknown action {action!r}")


def saved_pixels(path, size):
    with Image.open(path) as icon:
        icon.size = size
        icon.load()
        got = icon.convert("RGBA")
    return {(x, y): got.getpixel((x, y)) for x in range(size[0]) for y in range(size[1])}


def main():
    program = os.path.abspath(sys.argv[1])
    predictor = os.path.abspath(sys.argv[2])
    with new_home() as (home, env):
        fixture = os.path.join(home, "fixture.ico")
        make_fixture(fixture, [(32, 32)])
        before = os.stat(fixture).st_mtime_ns

        with started([program, fixture], home, env, "fixture.ico") as (app, main_window):
            x, y, width, height = geometry(main_window)
            view = (width - CANVAS_LESS[0], height - CANVAS_LESS[1])
            actions, size, expected = predicted(predictor, fixture, view, env)
            if expected == saved_pixels(fixture, size):
                sys.exit("the strokes change nothing: the test would prove nothing")

            xdotool("windowfocus", "--sync", main_window)
            perform(actions, (x, y), (x + CANVAS_AT[0], y + CANVAS_AT[1]))

            before_save = set(visible_windows())
            click((x + SAVE_BUTTON[0], y + SAVE_BUTTON[1]))
            question = new_window("the save question", before_save)
            xdotool("windowfocus", "--sync", question)
            xdotool("key", "Return")
            wait_for("the saved file", lambda: os.stat(fixture).st_mtime_ns != before)
            got = wait_for("a readable saved file", lambda: saved_pixels(fixture, size))
            for point in sorted(expected, key=lambda p: (p[1], p[0])):
                if got[point] != expected[point]:
                    sys.exit(f"pixel {point}: saved {got[point]}, the canvas core made {expected[point]}")

            close_window(app, main_window)
    print("drawn, undone, saved and read back as predicted")


if __name__ == "__main__":
    main()
