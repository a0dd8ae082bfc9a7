#!/usr/bin/python3
"""The test command's skip check, on the records of a real GoogleTest program that skips or not:
a skip for a reason the README does not list, or for a listed one while what it names is there,
fails the run; so do a passed program that left no record and a test ctest did not run. A
listed reason on a machine that lacks its file passes, as does a run without skips. The real
README's table is read too. Arguments: the check, the skipping program, the README."""

import json
import os
import subprocess
import sys
import tempfile

CHECK, PROBE, README = (os.path.abspath(a) for a in sys.argv[1:4])

FIXTURE_README = """# A project

### Tests that may skip

| reason the test gives | files (one missing is enough) | Debian package |
|---|---|---|
| "tool here" | `/bin/sh` | `dash` |
| "tool gone" | `/bin/sh` `/nonexistent/qn-tool` | `qn-tool` |

## Next
"""


def run_check(work, reason, *, readme=None, record=True, ctest_status="run"):
    """Runs the program as ctest would (skipping for reason, None: passing), then the check;
    answers its exit status and what it said."""
    results = os.path.join(work, "gtest")
    os.makedirs(results, exist_ok=True)
    for name in os.listdir(results):
        os.remove(os.path.join(results, name))
    # The check knows a GoogleTest program by its name, as the build names them.
    program = os.path.join(work, "test_probe")
    if not os.path.exists(program):
        os.symlink(PROBE, program)
    env = dict(os.environ, GTEST_OUTPUT=f"xml:{results}/" if record else "")
    env.pop("QN_SKIP_REASON", None)
    if reason is not None:
        env["QN_SKIP_REASON"] = reason
    if ctest_status == "run":
        subprocess.run([program], env=env, check=True, capture_output=True)
    with open(os.path.join(work, "ctest.xml"), "w") as f:
        f.write(f'<testsuite><testcase name="probe" status="{ctest_status}" time="0"/></testsuite>')
    with open(os.path.join(work, "ctest.json"), "w") as f:
        json.dump({"tests": [{"name": "probe", "command": [program]}]}, f)
    if readme is None:
        readme = os.path.join(work, "README.md")
        with open(readme, "w") as f:
            f.write(FIXTURE_README)
    done = subprocess.run([CHECK, "--ctest-junit", os.path.join(work, "ctest.xml"), "--ctest-json",
                           os.path.join(work, "ctest.json"), "--gtest-dir", results, "--readme", readme],
                          capture_output=True, text=True)
    return done.returncode, done.stderr


CASES = [
    # name, skip reason, other arguments, whether the run passes, a word the check must say
    ("no skip", None, {}, True, ""),
    ("unlisted reason", "just because", {}, False, "does not list"),
    ("listed, but the file is here", "tool here", {}, False, "/bin/sh"),
    ("listed, and a file is missing", "tool gone", {}, True, ""),
    ("passed without a record", "just because", {"record": False}, False, "no result file"),
    ("not run by ctest", None, {"ctest_status": "notrun"}, False, "did not run"),
    ("the real README, no skip", None, {"readme": README}, True, ""),
    ("the real README, unlisted reason", "just because", {"readme": README}, False, "does not list"),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, reason, options, passes, word in CASES:
            status, said = run_check(work, reason, **options)
            if (status == 0) != passes:
                failures.append(f"{name}: the check ended with {status}, {said!r}")
            elif word and word not in said:
                failures.append(f"{name}: the check did not say {word!r}: {said!r}")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(CASES)} cases as expected")


if __name__ == "__main__":
    main()
