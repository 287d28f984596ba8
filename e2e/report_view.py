#!/usr/bin/python3
"""Reads a runner report in any format into one view, so that a case can
state what it expects once for every format.

Usage: report_view.py FORMAT FILE
  FORMAT  pretty or terse (the console report), json (the JSON lines, already
          checked by check_json_lines.sh), junit-view (what check_junit.sh
          printed: junit2json's reading of the document)

Prints one JSON object:
  {"tests": {NAME: {"outcome": "ok"|"failed", "text": CAPTURED, "message": M}},
   "summary": {"passed": N | null, "failed": N} | null}
where CAPTURED is the test's captured output and failure text as the report
shows it ("" when it shows none), M the failure message where the format
has a place of its own for it (the JSON "message", the JUnit failure's
message attribute; else null), and summary is null when the report has
no final tally (passed is null where the format states no such number).
Fails when a test has two results.
"""
import json
import re
import sys

SUMMARY = re.compile(r"^test result: (ok|FAILED)\. (\d+) passed; (\d+) failed; ")
SECTION = re.compile(r"^---- (.+) stdout ----$")


def add(tests, name, outcome, text="", message=None):
    if name in tests:
        sys.exit(f"report_view: {name} has two results, {tests[name]['outcome']} and {outcome}")
    tests[name] = {"outcome": outcome, "text": text, "message": message}


def console(lines):
    """The pretty and terse reports: the name lists under "successes:" and
    "failures:" give the outcomes, the "---- NAME stdout ----" sections the
    texts, and "test result:" the tally."""
    tests, texts, summary = {}, {}, None
    section, heading = None, None
    for line in lines:
        if line in ("successes:", "failures:"):
            heading, section = ("ok" if line == "successes:" else "failed"), None
            continue
        match = SECTION.match(line)
        if match:
            section, heading = match.group(1), None
            texts[section] = []
            continue
        match = SUMMARY.match(line)
        if match:
            summary = {"passed": int(match.group(2)), "failed": int(match.group(3))}
            section, heading = None, None
            continue
        if heading and line.startswith("    ") and not line[4:].startswith(" "):
            add(tests, line[4:], heading)
            continue
        heading = None
        if section is not None:
            texts[section].append(line)
    for name, text in texts.items():
        if name not in tests:
            sys.exit(f"report_view: {name} has a section but is in no list")
        tests[name]["text"] = "\n".join(text).strip("\n") + "\n"
    return tests, summary


def json_lines(lines):
    tests, summary = {}, None
    for line in lines:
        event = json.loads(line)
        if event.get("type") == "test" and event.get("event") in ("ok", "failed"):
            add(tests, event["name"], event["event"], event.get("stdout", ""), event.get("message"))
        elif event.get("type") == "suite" and event.get("event") in ("ok", "failed"):
            summary = {"passed": event["passed"], "failed": event["failed"]}
    return tests, summary


def junit_view(text):
    view = json.loads(text)
    tests = {}
    for case in view["testcases"]:
        # The XML_OUTPUT_FILE layout (check_junit.sh --whole) lists ignored
        # and never-started tests as skipped: no result, as elsewhere; and a
        # failure's text holds its notice, then the captured output.
        if case.get("skipped"):
            continue
        failure = case["failure"]
        text = case["system_out"] or (failure.get("text") if failure else None) or ""
        add(tests, case["name"], "failed" if failure else "ok", text,
            failure["message"] if failure else None)
    # The tests attribute counts the selected tests, run or not (a run cut
    # short lists fewer), so the document states no number passed.
    return tests, {"passed": None, "failed": view["failures"]}


def main():
    form, path = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        content = f.read()
    if form in ("pretty", "terse"):
        tests, summary = console(content.splitlines())
    elif form == "json":
        tests, summary = json_lines(content.splitlines())
    elif form == "junit-view":
        tests, summary = junit_view(content)
    else:
        sys.exit(f"report_view: unknown format {form}")
    json.dump({"tests": tests, "summary": summary}, sys.stdout, sort_keys=True)
    print()


main()
