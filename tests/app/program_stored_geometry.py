#!/usr/bin/python3
"""Tried as a new user would: the real program, started on X servers of several screen sizes and
scales with stored positions and sizes of every kind (huge, the smallest number, negative, off
the screen, zero, just inside), shows its main window, its tool windows and the search window
whole and on the screen. Each screen is an X server of its own (Xvfb). Run under xvfb-run (for
the first start, which writes the settings the cases change); argument: the program."""

import os
import re
import subprocess
import sys
import time

from xprogram import (geometry, main_window_named, new_home, running, visible_windows, wait_for, window_named,
                      xdotool)

INT_MAX = 2147483647
INT_MIN = -2147483648
PROGRAM_KEY = "HKEY_CURRENT_USER\\SOFTWARE\\Dravik Ltd\\Quindel Nemi"
# The tool windows that come with the main window, whose places the cases set in screen
# coordinates.
TOOL_SECTIONS = ["Color toolbar", "Effects toolbar", "Pen properties dialog"]
SEARCH_SECTION = "Open II dialog"

# Each screen: its size in pixels and the scale the program runs at.
SCREENS = [((1024, 768), "1"), ((1600, 1200), "1.5"), ((1920, 1200), "2")]


def cases(area):
    """Stored x, y, width and height by name; area is the screen's size in the program's own
    (scaled) pixels. "just inside" fills the screen but for a pixel at each edge, and must come
    back as it was."""
    w, h = area
    return {
        "huge": (INT_MAX, INT_MAX, INT_MAX, INT_MAX),
        "smallest number": (INT_MIN, INT_MIN, INT_MIN, INT_MIN),
        "negative": (-3000, -2000, 500, 460),
        "off the screen": (6000, 5000, 500, 460),
        "zero": (0, 0, 0, 0),
        "just inside": (1, 1, w - 2, h - 2),
    }


def dword(value):
    return f"dword:{value & 0xFFFFFFFF:08x}"


def set_values(text, key, values):
    """The settings text with values (name to the text after "=") set in key, the key made when
    it is missing."""
    header = f"[{key}]"
    lines = text.split("\n")
    if header not in lines:
        end = lines.index(";; end of settings")
        lines[end:end] = [header, ""]
    start = lines.index(header) + 1
    stop = start
    while stop < len(lines) and lines[stop].startswith('"'):
        stop += 1
    block = {re.match(r'"([^"]*)"=', line).group(1): line for line in lines[start:stop]}
    for name, value in values.items():
        block[name] = f'"{name}"={value}'
    lines[start:stop] = list(block.values())
    return "\n".join(lines)


def stored_settings(template, x, y, width, height):
    text = set_values(template, PROGRAM_KEY, {"X": dword(x), "Y": dword(y), "Width": dword(width),
                                              "Height": dword(height)})
    for section in TOOL_SECTIONS:
        text = set_values(text, f"{PROGRAM_KEY}\\{section}",
                          {"Snap position": dword(0), "X": dword(x), "Y": dword(y), "Width": dword(width),
                           "Height": dword(height), "Minimize": dword(0)})
    # The search window keeps left, top, right and bottom.
    right, bottom = max(INT_MIN, min(INT_MAX, x + width)), max(INT_MIN, min(INT_MAX, y + height))
    text = set_values(text, f"{PROGRAM_KEY}\\{SEARCH_SECTION}",
                      {"Windows position": f'"{x},{y},{right},{bottom},1,0"',
                       "Files column widths": f'"{width},{width},{width}"'})
    return text


class Screen:
    """An X server of its own with one screen of size, for the life of the object."""

    def __init__(self, size):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                sys.exit("the X server did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def close(self):
        self.server.terminate()
        self.server.wait()


def off_screen(name, place, size):
    x, y, width, height = place
    if x < 0 or y < 0 or x + width > size[0] or y + height > size[1]:
        return f"{name} at {place} is not whole on the {size[0]}x{size[1]} screen"
    return None


def windows_settled():
    """Every visible window's place, once none moves or joins any more."""
    def places():
        found = {}
        for w in visible_windows():
            try:
                found[w] = geometry(w)
            except subprocess.CalledProcessError:  # gone again since it was listed
                pass
        return found

    def still():
        before = places()
        time.sleep(0.5)
        return before if before and places() == before else None
    return wait_for("the windows to settle", still)


def first_settings(program, home, env):
    """The settings a first start writes, on the test's own X server."""
    with running([program], home, env):
        wait_for("the main window of the first start", main_window_named("Quindel Nemi"))
        settings = os.path.join(home, "settings", "settings.reg")
        # "ExePath" is the first start's first write, and a start that finds it is no first start:
        # whatever the first start writes later, the cases set what they need themselves.
        wait_for("the first start's settings", lambda: "ExePath" in open(settings, encoding="utf-8").read())
    with open(settings, encoding="utf-8") as f:
        return f.read()


def try_case(program, home, env, size, scale, name, values, template):
    """The faults of one start with stored values on the screen."""
    settings = os.path.join(home, "settings", "settings.reg")
    with open(settings, "w", encoding="utf-8") as f:
        f.write(stored_settings(template, *values))
    faults = []
    with running([program], home, env) as app:
        main_window = wait_for(f"the main window ({name})", main_window_named("Quindel Nemi"))
        places = windows_settled()
        for window, place in places.items():
            fault = off_screen("the main window" if window == main_window else f"window {window}", place, size)
            if fault:
                faults.append(fault)
        if name == "just inside":
            factor = float(scale)
            wanted = tuple(round(v * factor) for v in values)
            got = places.get(main_window)
            if got is None or any(abs(a - b) > 2 for a, b in zip(got, wanted)):
                faults.append(f"the main window came at {got}, not where it was kept, {wanted}")
        xdotool("windowfocus", "--sync", main_window)
        xdotool("key", "ctrl+F3")
        search = wait_for(f"the search window ({name})", window_named("Search object"))
        fault = off_screen("the search window", windows_settled().get(search, (-1, -1, 0, 0)), size)
        if fault:
            faults.append(fault)
        if app.poll() is not None:
            faults.append("the program ended")
    return [f"{size[0]}x{size[1]} at scale {scale}, {name}: {fault}" for fault in faults]


def main():
    program = os.path.abspath(sys.argv[1])
    faults = []
    tried = 0
    with new_home() as (home, env):
        template = first_settings(program, home, env)
        for size, scale in SCREENS:
            screen = Screen(size)
            os.environ["DISPLAY"] = screen.display
            run_env = dict(env, DISPLAY=screen.display, QT_SCALE_FACTOR=scale)
            factor = float(scale)
            area = (int(size[0] / factor), int(size[1] / factor))
            try:
                for name, values in cases(area).items():
                    faults += try_case(program, home, run_env, size, scale, name, values, template)
                    tried += 1
            finally:
                screen.close()
    if faults:
        sys.exit("\n".join(faults))
    print(f"{tried} starts on {len(SCREENS)} screens: every window whole and on the screen")


if __name__ == "__main__":
    main()
