#!/usr/bin/env bash
# XML_OUTPUT_FILE: the file that cannot be created stops the run before any
# test (status 101, the io error); a normal run in another format leaves the
# build farms' layout, every test listed; a crash with several workers lists
# the tests it never started as not run; an interrupted run leaves a whole,
# valid document and no .tmp beside it.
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

# A normal run, pretty on the console: the file lists every test in the
# build farms' layout, the failure's notice as its text, and nothing that a
# test wrote past the capture (g_prints).
status=0
XML_OUTPUT_FILE=$work/pretty.xml "$crash_table" a_passes g_prints h_fails --test-threads 1 \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 101 ] || fail "normal run: status $status, expected 101 (h_fails fails)"
grep -q '^test result: FAILED' "$work/out" || fail "normal run: no pretty summary"
# Times, the timestamp, the host and thread ids vary from run to run.
normalised() {
  sed -E 's/time="[0-9.]+"/time="T"/g; s/timestamp="[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"/timestamp="S"/;
    s/hostname="[^"]*"/hostname="H"/; s/\(([0-9]+)\) panicked/(N) panicked/g' "$1"
}
normalised "$work/pretty.xml" >"$work/b"
cat >"$work/a" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="crash_table" tests="3" failures="1" errors="0" time="T">
<testsuite name="crash_table" tests="3" failures="1" errors="0" skipped="0" time="T" timestamp="S" hostname="H" id="0" package="crash_table">
<testcase classname="crash_table" name="a_passes" time="T"/>
<testcase classname="crash_table" name="g_prints" time="T"/>
<testcase classname="crash_table" name="h_fails" time="T"><failure message="thread &apos;h_fails&apos; (N) panicked at fixtures/crash_table/crash_table.cc:67:24:" type="assert"><![CDATA[thread 'h_fails' (N) panicked at fixtures/crash_table/crash_table.cc:67:24:]]>&#xA;<![CDATA[assertion `left == right` failed]]>&#xA;<![CDATA[  left: 4]]>&#xA;<![CDATA[ right: 5]]>&#xA;<![CDATA[note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace]]>&#xA;<![CDATA[]]></failure></testcase>
</testsuite>
</testsuites>
XML
diff "$work/a" "$work/b" >&2 || fail "normal run: the file differs from the layout expected"
grep -q 'time="0\.[0-9]*[1-9]' "$work/pretty.xml" || fail "normal run: no time was measured"
"$here/check_junit.sh" --whole "$work/pretty.xml" >/dev/null || fail "normal run: the file is not sound"
[ ! -e "$work/pretty.xml.tmp" ] || fail "normal run: .tmp left behind"

# A crash with two workers: the two tests in flight fail by it, the two
# that never started are listed as not run.
status=0
XML_OUTPUT_FILE=$work/crash.xml "$crash_table" b_segfaults f_hangs g_prints h_fails \
  --test-threads 2 >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq $((128 + $(kill -l SEGV))) ] || fail "crash: status $status"
"$here/check_junit.sh" --whole "$work/crash.xml" >"$work/view" || fail "crash: the file is not sound"
jq -e '.tests == 4 and .failures == 2 and .skipped == 2 and
  ([.testcases[] | select(.failure != null) | .name] | sort) == ["b_segfaults", "f_hangs"] and
  ([.testcases[] | select(.skipped.message == "not run: the test process crashed") | .name] | sort)
    == ["g_prints", "h_fails"]' "$work/view" >/dev/null || fail "crash: the file holds $(cat "$work/view")"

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
"$here/check_junit.sh" --whole "$work/interrupted.xml" >"$work/view" ||
  fail "interrupt: the file is not sound"
jq -e '[.testcases[].name] == ["finishes_at_once", "runs_past_the_limit"] and .failures == 1 and
  .testcases[1].failure.message == "the run was interrupted by SIGINT (interrupt) while this test ran"' \
  "$work/view" >/dev/null ||
  fail "interrupt: the file holds $(cat "$work/view")"
[ ! -e "$work/interrupted.xml.tmp" ] || fail "interrupt: .tmp left behind"
echo "xml_output_file_case: set-up error, normal end and interrupt sound"
