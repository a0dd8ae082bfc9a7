#!/usr/bin/python3
"""Tried as a new user would: the first start registers the program's desktop entry, the MIME
types it opens and its icon for the user, and has the desktop's cache tools refresh their
caches. The window does not wait for them: it is up before the tools start, and stays up and
working while they run. Stand-ins for update-mime-database and update-desktop-database on the
PATH note which windows were up when they started and what they were given, and then hold on
until the test lets them go. Run under xvfb-run; argument: the program."""

import os
import stat
import sys

from xprogram import close_window, new_home, poll, started, visible_windows, wait_for

TOOLS = ("update-mime-database", "update-desktop-database")
# A tool that was waited for would hold the window back this long, past the wait for the window.
HOLD_SECONDS = 60


def write_tool(folder, name):
    """A stand-in that writes its arguments and the visible windows to <name>.started, holds on
    until <name>.release appears (or for HOLD_SECONDS) and then writes <name>.ended."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(f"""#!/bin/sh
out={folder}/{name}
{{ echo "$@"; xdotool search --onlyvisible --name . | wc -l; }} > "$out.part"
mv "$out.part" "$out.started"
i=0
while [ ! -e "$out.release" ] && [ $i -lt {HOLD_SECONDS * 10} ]; do sleep 0.1; i=$((i + 1)); done
touch "$out.ended"
""")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def main():
    program = os.path.abspath(sys.argv[1])
    with new_home() as (home, env):
        tools = os.path.join(home, "tools")
        os.mkdir(tools)
        for name in TOOLS:
            write_tool(tools, name)
        env["PATH"] = tools + os.pathsep + env["PATH"]
        data = os.path.join(home, "data")
        marker = lambda name, what: os.path.join(tools, f"{name}.{what}")
        with started([program], home, env, "Quindel Nemi") as (app, window):
            for name in TOOLS:
                wait_for(f"{name} to start", lambda name=name: os.path.exists(marker(name, "started")))
            with open(os.path.join(data, "applications", "quindel-nemi.desktop"), encoding="utf-8") as f:
                if "MimeType=image/vnd.microsoft.icon;" not in f.read():
                    sys.exit("the desktop entry does not name the icon type")
            for path in (os.path.join(data, "mime", "packages", "quindel-nemi.xml"),
                         os.path.join(data, "icons", "hicolor", "48x48", "apps", "quindel-nemi.png")):
                if not os.path.isfile(path):
                    sys.exit(f"{path} was not written")
            for name, folder in zip(TOOLS, ("mime", "applications")):
                with open(marker(name, "started"), encoding="utf-8") as f:
                    given, windows = f.read().split("\n")[:2]
                if given != os.path.join(data, folder):
                    sys.exit(f"{name} was given {given!r}")
                if int(windows) < 1:
                    sys.exit(f"{name} started before the main window was up")
            # The tools still hold on, and the window answers: it waits for neither.
            if any(os.path.exists(marker(name, "ended")) for name in TOOLS):
                sys.exit("a tool ended before it was let go")
            if window not in visible_windows():
                sys.exit("the main window went away")
            for name in TOOLS:
                open(marker(name, "release"), "w").close()
            for name in TOOLS:
                wait_for(f"{name} to end", lambda name=name: os.path.exists(marker(name, "ended")))
            close_window(app, window)
        # A later start registers nothing again.
        for name in TOOLS:
            for what in ("started", "release", "ended"):
                os.remove(marker(name, what))
        with started([program], home, env, "Quindel Nemi") as (app, window):
            if poll(lambda: any(os.path.exists(marker(name, "started")) for name in TOOLS), 2):
                sys.exit("a later start ran the cache tools again")
            close_window(app, window)


if __name__ == "__main__":
    main()
