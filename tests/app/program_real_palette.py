#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens a 16-colour icon with a
palette of its own (not the fixed 16 colours) and a 48-pixel size it keeps without editing; the
notice about that size comes over the main window; the icon saved untouched under a new name
holds the same pixels, read back by Pillow, and the 48-pixel size. Run under xvfb-run;
argument: the program."""

import os
import struct
import subprocess
import sys

from PIL import Image

from xprogram import (close_window, geometry, new_home, poll, running, save_as, visible_windows, wait_for, window_name,
                      window_named, xdotool)

# A tray icon's own colours: none but black is one of the fixed 16.
PALETTE = [(0, 0, 0), (31, 73, 125), (79, 129, 189), (155, 187, 89), (247, 150, 70), (192, 80, 77),
           (128, 100, 162), (75, 172, 198), (238, 236, 225), (242, 220, 219), (221, 217, 195),
           (198, 217, 241), (214, 227, 188), (253, 234, 218), (90, 90, 90), (250, 250, 250)]


def index_at(side, x, y):
    """Palette index of a pixel, None for a transparent one (the corners)."""
    if min(x, side - 1 - x) + min(y, side - 1 - y) < side // 8:
        return None
    return (x * 3 + y * 5) % 16


def block(side):
    """A 4-bit bitmap block: header, the own palette, colour bits and mask, rows bottom-up."""
    colour_row, mask_row = (side + 7) // 8 * 4, (side + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 4, 0, 0, 0, 0, 0, 0)
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    bits, mask = b"", b""
    for y in reversed(range(side)):
        row, mrow = bytearray(colour_row), bytearray(mask_row)
        for x in range(side):
            i = index_at(side, x, y)
            if i is None:
                mrow[x // 8] |= 0x80 >> (x % 8)
                i = 0
            row[x // 2] |= i << (0 if x % 2 else 4)
        bits += bytes(row)
        mask += bytes(mrow)
    return header + table + bits + mask


def write_icon(path, sides):
    blocks = [block(s) for s in sides]
    out = struct.pack("<HHH", 0, 1, len(sides))
    offset = 6 + 16 * len(sides)
    for side, data in zip(sides, blocks):
        out += struct.pack("<BBBBHHII", side, side, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(blocks))


def expected(side, x, y):
    i = index_at(side, x, y)
    return None if i is None else PALETTE[i] + (255,)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        opened = os.path.join(home, "palette.ico")
        saved = os.path.join(home, "saved.ico")
        write_icon(opened, [32, 16, 48])

        with running([program, opened], home, env) as app:
            # The notice that the 48-pixel size is kept, over the main window already shown.
            # The message box carries the program's bare name; the main window, shown first,
            # carries it with its version and then with the file's name.
            def notice_probe():
                return next((w for w in visible_windows()
                             if window_name(w) == "Quindel Nemi" and geometry(w)[2] > 200), None)
            notice = wait_for("the notice", notice_probe)
            main_window = window_named("palette.ico")()
            if not main_window:
                sys.exit("the notice came before the main window showed")
            # On a busy machine the box may not take a key yet: Return again while it stays, a
            # while apart so that a late first Return does not reach the main window as well.
            def close_notice():
                if notice not in visible_windows():
                    return True
                try:
                    xdotool("windowfocus", "--sync", notice)
                    xdotool("key", "Return")
                except subprocess.CalledProcessError:  # closed by the Return before
                    pass
                return poll(lambda: notice not in visible_windows(), 1.5)
            wait_for("the notice to close", close_notice)
            save_as(main_window, saved)

            listing = subprocess.run(["icotool", "-l", saved], check=True, capture_output=True, text=True).stdout
            sizes = sorted(int(line.split("--width=")[1].split()[0]) for line in listing.splitlines())
            if sizes != [16, 32, 48]:
                sys.exit(f"icotool lists {listing!r}")
            for side in (16, 32):
                with Image.open(saved) as icon:
                    icon.size = (side, side)
                    icon.load()
                    got = icon.convert("RGBA")
                for y in range(side):
                    for x in range(side):
                        want, have = expected(side, x, y), got.getpixel((x, y))
                        if (want is None and have[3] != 0) or (want is not None and have != want):
                            sys.exit(f"{side} px, pixel ({x}, {y}): saved {have}, opened {want}")
            close_window(app, main_window)
    print("the own palette came back pixel for pixel")


if __name__ == "__main__":
    main()
