#!/usr/bin/env python3
"""Compares the front end's --gtest_output=json reports with GoogleTest's
for the same table: the same members in the same order at every level, the
same names, counts, statuses, results, class names, parameters, places and
failures. Timestamps and times are checked for their form and then left
out, since no two runs share them.

The report of a run in processes gives each failure as its position and the
first line of its text (the test's process ran the check), so its failures
are compared by that much.

  gtest_json_shape.py GTEST.json THREADS.json PROCESSES.json
"""
import difflib
import json
import re
import sys

TIMESTAMP = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
TIME = re.compile(r"^\d+(\.\d+)?s$")


def normalised(node, first_lines=False, where="report"):
    """The report with timestamps and times replaced by their form."""
    if isinstance(node, dict):
        out = {}
        for key, value in node.items():
            if key == "timestamp":
                if not TIMESTAMP.match(value):
                    raise ValueError(f"{where}: timestamp {value!r}")
                value = "<timestamp>"
            elif key == "time":
                if not TIME.match(value):
                    raise ValueError(f"{where}: time {value!r}")
                value = "<time>"
            elif key == "failure" and first_lines:
                value = "\n".join(value.split("\n")[:2])
            else:
                value = normalised(value, first_lines, f"{where}.{key}")
            out[key] = value
        return out
    if isinstance(node, list):
        return [normalised(item, first_lines, f"{where}[{i}]") for i, item in enumerate(node)]
    return node


def main():
    gtest_path, threads_path, processes_path = sys.argv[1:4]
    with open(gtest_path) as f:
        gtest = json.load(f)
    status = 0
    for label, path, first_lines in (("one worker thread", threads_path, False),
                                     ("processes, 8 workers", processes_path, True)):
        with open(path) as f:
            ours = json.load(f)
        want = json.dumps(normalised(gtest, first_lines), indent=2).splitlines()
        got = json.dumps(normalised(ours, first_lines), indent=2).splitlines()
        if want == got:
            print(f"gtest_json_shape: {label}: the report matches GoogleTest's "
                  f"({gtest['tests']} tests, {gtest['failures']} failed, "
                  f"{gtest['disabled']} disabled)")
            continue
        status = 1
        print(f"gtest_json_shape: {label}: the report differs from GoogleTest's:")
        for line in difflib.unified_diff(want, got, "gtest", "ours", lineterm=""):
            print(line)
    return status


if __name__ == "__main__":
    sys.exit(main())
