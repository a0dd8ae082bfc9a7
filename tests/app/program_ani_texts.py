#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an animated cursor whose
title is in Windows-1251 and whose author is in Shift JIS (code page 932), as Windows programs
write them; the user opens "Ani cursor properties ..." from the type button and presses Apply
without an edit. Save as then writes both texts byte for byte, and after Apply once more the
program ends without asking to save. Run under xvfb-run; argument: the program."""

import os
import struct
import sys

from xprogram import (click, close_window, geometry, make_fixture, mapped_windows, new_home, new_mapped_window,
                      new_window, save_as, started, visible_windows, wait_for, xdotool)

TITLE = "Бегущий курсор".encode("cp1251")
AUTHOR = "山田太郎".encode("cp932")
TYPE_BUTTON = (381, 89)  # in the window at its first-start size
# The properties dialog's Apply button: (75, 112) dialog units, 58 x 14.
APPLY = (156, 193)


def chunk(cid, data):
    pad = b"\0" if len(data) % 2 else b""
    return cid + struct.pack("<I", len(data)) + data + pad


def text_chunk(cid, text):
    # As Windows writers keep them, and this program too: the text, its zero, a pad to even.
    return chunk(cid, text + b"\0")


def write_ani(path):
    make_fixture(os.path.join(os.path.dirname(path), "frame.ico"), [(32, 32)])
    with open(os.path.join(os.path.dirname(path), "frame.ico"), "rb") as f:
        frame = f.read()
    info = b"INFO" + text_chunk(b"INAM", TITLE) + text_chunk(b"IART", AUTHOR)
    anih = struct.pack("<9I", 36, 2, 2, 0, 0, 0, 0, 10, 1)
    frames = b"fram" + chunk(b"icon", frame) + chunk(b"icon", frame)
    body = b"ACON" + chunk(b"LIST", info) + chunk(b"anih", anih) + chunk(b"rate", struct.pack("<2I", 10, 10)) \
        + chunk(b"LIST", frames)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def info_texts(path):
    """INAM and IART of the file's LIST INFO, as the bytes before their zero."""
    data = open(path, "rb").read()
    texts = {}
    at = 12
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if cid == b"LIST" and data[at + 8:at + 12] == b"INFO":
            inner = at + 12
            while inner + 8 <= at + 8 + size:
                iid, isize = data[inner:inner + 4], struct.unpack("<I", data[inner + 4:inner + 8])[0]
                texts[iid] = data[inner + 8:inner + 8 + isize].split(b"\0")[0]
                inner += 8 + isize + (isize & 1)
        at += 8 + size + (size & 1)
    return texts


def apply_properties(main_window):
    """The type button's menu, its last item (the properties), then Apply without an edit."""
    x, y, _, _ = geometry(main_window)
    before = set(mapped_windows())
    shown = set(visible_windows())
    click((x + TYPE_BUTTON[0], y + TYPE_BUTTON[1]))
    menu = wait_for("the type menu", new_mapped_window(before, 30))
    mx, my, mw, mh = geometry(menu)
    click((mx + mw // 2, my + mh - 10))
    dialog = new_window("the properties dialog", shown, 100)
    dx, dy, _, _ = geometry(dialog)
    click((dx + APPLY[0], dy + APPLY[1]))
    wait_for("the properties dialog to close", lambda: dialog not in visible_windows())


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        work = os.path.join(home, "work")
        os.mkdir(work)
        ani = os.path.join(work, "walk.ani")
        write_ani(ani)
        if info_texts(ani) != {b"INAM": TITLE, b"IART": AUTHOR}:
            sys.exit("the fixture does not hold its texts")
        saved = os.path.join(home, "saved.ani")

        with started([program, "walk.ani"], work, env, "walk") as (app, main_window):
            apply_properties(main_window)
            save_as(main_window, saved)
            texts = info_texts(saved)
            if texts != {b"INAM": TITLE, b"IART": AUTHOR}:
                sys.exit(f"the saved texts are {texts!r}, not {TITLE!r} and {AUTHOR!r}")
            apply_properties(main_window)
            # Nothing changed: the program ends without a question (close_window waits for no box).
            close_window(app, main_window)
    print("the texts in Windows code pages went back byte for byte; Apply changed nothing")


if __name__ == "__main__":
    main()
