#!/usr/bin/python3
"""scripts/run starts the editor in the folder it was called from: a relative path among its
arguments names the file there, and a relative build folder lies in the repository. Run over a
copy of the script in a small repository whose setup does nothing, with a cmake on PATH that
"builds" a program telling where it ran and what it was given. Argument: the script."""

import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = os.path.abspath(sys.argv[1])

FAKE_CMAKE = """#!/bin/sh
# Configuring does nothing; building makes the program in the build folder.
if [ "$1" = "--build" ]; then
  mkdir -p "$2/app"
  printf '#!/bin/sh\\npwd\\nfor a in "$@"; do [ -f "$a" ] && echo "found $a" || echo "missing $a"; done\\n' > "$2/app/quindel-nemi"
  chmod +x "$2/app/quindel-nemi"
fi
"""


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        repo = os.path.join(work, "repo")
        os.makedirs(os.path.join(repo, "scripts"))
        shutil.copy(SCRIPT, os.path.join(repo, "scripts", "run"))
        with open(os.path.join(repo, "scripts", "setup"), "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(os.path.join(repo, "scripts", "setup"), 0o755)
        tools = os.path.join(work, "tools")
        os.makedirs(tools)
        with open(os.path.join(tools, "cmake"), "w") as f:
            f.write(FAKE_CMAKE)
        os.chmod(os.path.join(tools, "cmake"), 0o755)
        caller = os.path.join(work, "icons")
        os.makedirs(caller)
        with open(os.path.join(caller, "my.ico"), "wb") as f:
            f.write(b"\0\0\1\0")
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"], QN_JOBS="1")
        env.pop("QN_RUN_BUILD_DIR", None)
        out = subprocess.run(
            [os.path.join(repo, "scripts", "run"), "my.ico", "/test"],
            cwd=caller, env=env, capture_output=True, text=True, check=False)
        lines = out.stdout.splitlines()
        if out.returncode != 0:
            failures.append(f"the script failed: {out.returncode} {out.stderr}")
        if os.path.realpath(lines[0] if lines else "") != os.path.realpath(caller):
            failures.append(f"the program did not start in the caller's folder: {out.stdout!r}")
        if "found my.ico" not in lines:
            failures.append(f"the relative path was not found: {out.stdout!r}")
        if not os.path.exists(os.path.join(repo, "build", "release", "app", "quindel-nemi")):
            failures.append("the default build folder is not the repository's build/release")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
