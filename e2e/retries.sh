#!/usr/bin/env bash
# Failed tests run again (TEST_RUNNER_RETRIES) on the flaky table
# (fixtures/flaky_table), whose tests fail their first attempts, counted in
# a scratch folder of the run's own: in thread and in process mode, every
# format's output equals its golden file under e2e/golden/retries/ (one
# file for both modes, after the golden cases' normalisations); the
# XML_OUTPUT_FILE document validates and lists each failed attempt; the
# trace file has a slice per attempt; fail fast stops only at a test that
# failed every attempt; and nothing is left behind.
#
#   e2e/retries.sh PATH/TO/flaky_table
# With UPDATE_GOLDEN=1 the golden files are written instead.
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/golden/retries
# shellcheck source=case.sh
. "$here/case.sh"
# shellcheck source=nothing_left.sh
. "$here/nothing_left.sh"
mkdir -p "$work/tmp"

# The values that change from run to run, as the golden cases normalise them.
normalise() {
  sed -E -e 's/finished in [0-9]+\.[0-9][0-9]s/finished in <T>s/g' \
    -e "s/thread '([^']*)' \\([0-9]+\\) panicked/thread '\\1' (<TID>) panicked/g" \
    -e 's/"exec_time": [0-9.]+/"exec_time": <T>/g' -e 's/ time="[0-9.]+"/ time="<T>"/g' \
    -e 's/ timestamp="[^"]*" hostname="[^"]*"/ timestamp="<D>" hostname="<H>"/'
}

# flaky MODE NAME [VAR=VALUE ...] -- [ARGS ...]: runs the table in MODE with
# a fresh attempt count and two retries; "$work/NAME" holds its status,
# output and error as a golden file does.
flaky() {
  local mode=$1 name=$2
  shift 2
  rm -rf "$work/state"
  mkdir "$work/state"
  run_in "$work" "$exe" TMPDIR="$work/tmp" FLAKY_TABLE_STATE="$work/state" \
    TEST_RUNNER_ISOLATION="$mode" TEST_RUNNER_RETRIES=2 TEST_RUNNER_UNSTABLE=1 "$@"
  { printf 'status: %s\n--- stdout\n' "$status"; normalise <"$work/out"
    printf -- '--- stderr\n'; normalise <"$work/err"; } >"$work/$name"
}

# expect NAME GOLDEN: the run's record equals the golden file.
expect() {
  if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    mkdir -p "$golden"
    cp "$work/$1" "$golden/$2"
    return
  fi
  diff -u "$golden/$2" "$work/$1" || fail "$1 differs from golden/retries/$2"
}

for mode in thread process; do
  for format in pretty terse json junit; do
    flaky "$mode" "$mode-$format" -- --test-threads 1 --format "$format" -X unstable
    expect "$mode-$format" "$format.txt"
  done
  # Fail fast waits for the retries: the test that passes on its second
  # attempt does not stop the run, the one that fails every attempt does.
  flaky "$mode" "$mode-fail-fast" -- --test-threads 1 --fail-fast -X unstable
  expect "$mode-fail-fast" fail_fast.txt
  # Several workers: the results come in any order, the counts do not.
  flaky "$mode" "$mode-parallel" -- --test-threads 4 -q
  grep -qx 'test result: FAILED. 3 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; 2 flaky; finished in <T>s' \
    "$work/$mode-parallel" || fail "$mode mode on 4 workers: $(cat "$work/$mode-parallel")"
  [ "$(cat "$work/state/c_fails_twice")" = 3 ] && [ "$(cat "$work/state/d_always_fails")" = 3 ] ||
    fail "$mode mode on 4 workers: not three attempts each"

  # The JUnit file: valid, read by the JUnit consumers, with an element per
  # failed attempt that names it.
  flaky "$mode" "$mode-xml" XML_OUTPUT_FILE="$work/$mode.xml" \
    TEST_RUNNER_TRACE_FILE="$work/$mode.json" -- --test-threads 2
  if [ ! -f /usr/bin/python3 ] || ! /usr/bin/python3 -c 'import junitparser' 2>/dev/null; then
    [ "$mode" = thread ] && echo "retries: junitparser not found, so the JUnit consumers' check skipped"
    if bash "$here/check_junit.sh" --schema >/dev/null; then
      xmllint --noout --schema "$(bash "$here/check_junit.sh" --schema | sed 's/.* against //')" \
        "$work/$mode.xml" 2>/dev/null || fail "$mode.xml does not validate"
    fi
  else
    bash "$here/check_junit.sh" --whole "$work/$mode.xml" >/dev/null ||
      fail "$mode.xml: the JUnit check failed"
  fi
  [ "$mode" = thread ] && bash "$here/check_junit.sh" --schema || true
  python3 - "$work/$mode.xml" "$work/$mode.json" <<'PY' || fail "$mode mode: the files' attempts"
import json, sys, xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot().find("testsuite")
assert (suite.get("tests"), suite.get("failures"), suite.get("skipped")) == ("5", "1", "1"), suite.attrib
seen = {}
for case in suite.iter("testcase"):
    attempts = []
    for e in case:
        if e.tag in ("flakyFailure", "rerunFailure"):
            assert e.get("type") == "assert", e.attrib
            assert e.get("message").startswith(f"thread '{case.get('name')}' ("), e.attrib
            assert "failed on attempt" in e.text, e.text
            attempts.append((e.tag, e.find("system-out").text))
    seen[case.get("name")] = attempts
expected = {
    "a_passes": [],
    "b_fails_once": [("flakyFailure", "b_fails_once: attempt 1\n")],
    "c_fails_twice": [("flakyFailure", f"c_fails_twice: attempt {n}\n") for n in (1, 2)],
    "d_always_fails": [("rerunFailure", f"d_always_fails: attempt {n}\n") for n in (1, 2)],
    "e_ignored": [],
}
assert seen == expected, seen
# The trace: a slice per attempt, each attempt numbered, none overlapping.
events = json.load(open(sys.argv[2]))["traceEvents"]
slices = sorted((e["name"], e["args"].get("attempt", 0), e["args"]["outcome"], e["tid"], e["ts"], e["dur"])
                for e in events if e["ph"] == "X")
got = [s[:3] for s in slices]
assert got == [("a_passes", 0, "ok"), ("b_fails_once", 1, "failed"), ("b_fails_once", 2, "ok"),
               ("c_fails_twice", 1, "failed"), ("c_fails_twice", 2, "failed"),
               ("c_fails_twice", 3, "ok"), ("d_always_fails", 1, "failed"),
               ("d_always_fails", 2, "failed"), ("d_always_fails", 3, "failed"),
               ("e_ignored", 0, "ignored")], got
for a, b in zip(slices, slices[1:]):
    if a[0] == b[0]:
        assert a[3] == b[3] and a[4] + a[5] <= b[4], (a, b)
PY
done

# Without the setting, the table's run is as it always was: no attempt
# again, no flaky word.
rm -rf "$work/state"
mkdir "$work/state"
run_in "$work" "$exe" TMPDIR="$work/tmp" FLAKY_TABLE_STATE="$work/state" -- --test-threads 1
{ printf 'status: %s\n--- stdout\n' "$status"; normalise <"$work/out"
  printf -- '--- stderr\n'; normalise <"$work/err"; } >"$work/unset"
expect unset unset.txt
check_nothing_left "$work/tmp"
