#!/usr/bin/env bash
# XML_OUTPUT_FILE outside a crash: the file that cannot be created stops the
# run before any test (status 101, the io error); a normal run in another
# format leaves the very document the junit format prints; an interrupted run
# leaves a whole, valid document and no .tmp beside it.
#
# Usage: xml_output_file_case.sh CRASH_TABLE LONG_RUNNING
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/ending.sh"
crash_table=${1:?usage: xml_output_file_case.sh CRASH_TABLE LONG_RUNNING}
long_running=${2:?missing LONG_RUNNING}

. "$here/case.sh"

# A directory that is not there: the io error, nothing run.
status=0
XML_OUTPUT_FILE=$work/missing/out.xml "$crash_table" a_passes >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 101 ] || fail "missing directory: status $status, expected 101"
grep -q '^error: io error' "$work/err" || fail "missing directory: no io error: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "missing directory: the run started: $(cat "$work/out")"

# A normal run, pretty on the console: the file holds the junit format's document.
status=0
XML_OUTPUT_FILE=$work/pretty.xml "$crash_table" a_passes g_prints h_fails --test-threads 1 \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 101 ] || fail "normal run: status $status, expected 101 (h_fails fails)"
grep -q '^test result: FAILED' "$work/out" || fail "normal run: no pretty summary"
status=0
TEST_RUNNER_UNSTABLE=1 "$crash_table" -X unstable --format junit a_passes g_prints h_fails \
  --test-threads 1 >"$work/junit.xml" 2>/dev/null || status=$?
# What g_prints writes past the capture lands in the console document; the
# file only ever holds the runner's own bytes.
normalised() {
  tr -d '\n' <"$1" | sed -E 's/g_prints: (printf|raw write to descriptor 1)//g; s/\(([0-9]+)\) panicked/(N) panicked/g'
}
normalised "$work/junit.xml" >"$work/a"
normalised "$work/pretty.xml" >"$work/b"
cmp -s "$work/a" "$work/b" || fail "normal run: the file differs from the junit format's document"
"$here/check_junit.sh" "$work/pretty.xml" >/dev/null || fail "normal run: the file is not sound"
[ ! -e "$work/pretty.xml.tmp" ] || fail "normal run: .tmp left behind"

# An interrupt mid-test: the run ends its report, the file is whole and
# names the test it cut short as failed.
set -m
XML_OUTPUT_FILE=$work/interrupted.xml "$long_running" --test-threads 2 >"$work/out" 2>"$work/err" &
pid=$!
set +m
for _ in $(seq 300); do
  grep -q finishes_at_once "$work/out" && break
  sleep 0.1
done
grep -q finishes_at_once "$work/out" || fail "interrupt: the run did not reach its test"
send_signal INT "$pid" runner
await_end "$pid" 30 SIGINT
check_ended_by "$pid" INT "$work/err"
"$here/check_junit.sh" "$work/interrupted.xml" >"$work/view" || fail "interrupt: the file is not sound"
jq -e '[.testcases[].name] == ["finishes_at_once", "runs_past_the_limit"] and .failures == 1 and
  .testcases[1].failure.message == "the run was interrupted by SIGINT (interrupt) while this test ran"' \
  "$work/view" >/dev/null ||
  fail "interrupt: the file holds $(cat "$work/view")"
[ ! -e "$work/interrupted.xml.tmp" ] || fail "interrupt: .tmp left behind"
echo "xml_output_file_case: set-up error, normal end and interrupt sound"
