#!/usr/bin/python3
"""Tried as a new user would: the real program on a real X server opens an icon given on its
command line, the user saves it under a new name through Save as, and the saved file is read
back by icotool and Pillow. Run under xvfb-run; argument: the program."""

import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

# Where the Save button's drop-down arrow and the close button sit in the window.
SAVE_ARROW = (110, 69)
CLOSE_BUTTON = (-11, 13)  # from the right edge
TIMEOUT = 20.0


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def wait_for(what, probe):
    end = time.time() + TIMEOUT
    while time.time() < end:
        result = probe()
        if result:
            return result
        time.sleep(0.1)
    sys.exit(f"timed out waiting for {what}")


def visible_windows():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], capture_output=True, text=True).stdout
    return [int(w) for w in out.split()]


def geometry(window):
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def window_named(part):
    def probe():
        for w in visible_windows():
            name = subprocess.run(["xdotool", "getwindowname", str(w)], capture_output=True, text=True).stdout
            if part in name:
                return w
        return None
    return probe


def make_fixture(path):
    # Two sizes of a picture with transparent corners and a colour per quadrant.
    base = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for x in range(32):
        for y in range(32):
            if 2 <= x < 30 and 2 <= y < 30:
                base.putpixel((x, y), (200 if x < 16 else 20, 40 if y < 16 else 180, 90, 255))
    base.save(path, format="ICO", sizes=[(16, 16), (32, 32)])
    return base


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ)
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env.update(QUINDEL_CONFIG_HOME=os.path.join(home, "settings"), XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=runtime, HOME=home)
        env.pop("QT_QPA_PLATFORM", None)
        work = os.path.join(home, "work")
        os.mkdir(work)
        fixture = make_fixture(os.path.join(work, "fixture.ico"))
        saved = os.path.join(home, "saved as new.ico")

        # Started in the folder of the icon, with a relative name, as from a terminal.
        app = subprocess.Popen([program, "fixture.ico"], cwd=work, env=env)
        try:
            main_window = wait_for("the main window", window_named("fixture.ico"))
            x, y, width, height = geometry(main_window)
            xdotool("mousemove", x + SAVE_ARROW[0], y + SAVE_ARROW[1])
            xdotool("click", 1)
            time.sleep(0.5)
            xdotool("key", "Down", "Down", "Return")
            dialog = wait_for("the save dialog", lambda: next((w for w in visible_windows() if w != main_window
                                                                and geometry(w)[2] > 200), None))
            xdotool("windowfocus", "--sync", dialog)
            time.sleep(0.3)
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "10", saved)
            xdotool("key", "Return")
            wait_for("the saved file", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)
            time.sleep(0.3)

            listing = subprocess.run(["icotool", "-l", saved], check=True, capture_output=True, text=True).stdout
            sizes = sorted(int(line.split("--width=")[1].split()[0]) for line in listing.splitlines())
            if sizes != [16, 32]:
                sys.exit(f"icotool lists {listing!r}")
            with Image.open(saved) as icon:
                icon.size = (32, 32)
                icon.load()
                got = icon.convert("RGBA")
                for point in [(0, 0), (5, 5), (20, 5), (5, 20), (20, 20)]:
                    if got.getpixel(point) != fixture.getpixel(point):
                        sys.exit(f"pixel {point}: saved {got.getpixel(point)}, opened {fixture.getpixel(point)}")

            xdotool("mousemove", x + width + CLOSE_BUTTON[0], y + CLOSE_BUTTON[1])
            xdotool("click", 1)
            code = app.wait(timeout=TIMEOUT)
            if code != 0:
                sys.exit(f"the program ended with {code}")
        finally:
            if app.poll() is None:
                app.kill()
                app.wait()
        settings = os.path.join(home, "settings", "settings.reg")
        if "Last working folder" not in open(settings, encoding="utf-8").read():
            sys.exit("the settings were not written on exit")
    print("saved and read back")


if __name__ == "__main__":
    main()
