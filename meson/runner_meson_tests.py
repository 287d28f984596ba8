#!/usr/bin/env python3
"""One `meson test` entry per test of a runner executable.

Meson fixes its tests when it configures, before any executable is built, so
it cannot ask a test executable for its tests the way ctest does. A project
keeps the executable's test names in a file beside its meson.build, one name
a line, and defines one test per name; this script writes that file and
checks it:

  runner_meson_tests.py list EXE FILE    writes the names EXE lists to FILE
  runner_meson_tests.py check FILE EXE   fails, naming each difference and
                                         the command that refreshes FILE, when
                                         FILE and EXE's tests differ

`check` is meant as a test of its own in the same meson.build, so that a test
added to or removed from the table without refreshing the file fails the
test run instead of going unnoticed. Installed with the runner as
share/primer/runner_meson_tests.py; pkg-config names it as the variable
`runner_meson_tests` of primer-runner.
"""

import re
import subprocess
import sys

# A line of `--list`: "name: test" or "name: benchmark".
LISTED = re.compile(r"^(.+): (test|benchmark)$")


def listed_names(exe):
    run = subprocess.run([exe, "--list"], stdout=subprocess.PIPE, check=False)
    if run.returncode != 0:
        sys.exit(f"runner_meson_tests: {exe} --list exited with status {run.returncode}")
    names = []
    for line in run.stdout.decode("utf-8").splitlines():
        match = LISTED.match(line)
        if match:
            names.append(match.group(1))
    return names


def kept_names(path):
    with open(path, encoding="utf-8") as file:
        return [line.strip() for line in file if line.strip()]


def main(argv):
    if len(argv) == 4 and argv[1] == "list":
        exe, path = argv[2], argv[3]
        with open(path, "w", encoding="utf-8", newline="\n") as file:
            file.writelines(name + "\n" for name in listed_names(exe))
        return 0
    if len(argv) == 4 and argv[1] == "check":
        path, exe = argv[2], argv[3]
        kept, listed = kept_names(path), listed_names(exe)
        if kept == listed:
            return 0
        for name in listed:
            if name not in kept:
                print(f"{path}: lacks {name}, a test of {exe}")
        for name in kept:
            if name not in listed:
                print(f"{path}: names {name}, which {exe} no longer has")
        if sorted(kept) == sorted(listed):
            print(f"{path}: holds the tests of {exe} in another order")
        print(f"refresh it with: python3 {argv[0]} list {exe} {path}")
        return 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
