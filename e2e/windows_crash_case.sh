#!/usr/bin/env bash
# The Windows build's crash attribution under Wine: a crashing test of
# fixtures/crash_table beside a passing one ends the runner with the
# exception code (abort: 3; a Linux parent sees its low byte), standard error
# names the test and the exception, and the console report and the
# XML_OUTPUT_FILE document are complete.
#
# Usage: windows_crash_case.sh EXE TEST CODE CAUSE FORMAT
#   CODE   the process's exit code in hex (0xC0000005, 0x3)
#   CAUSE  the cause as the message gives it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:?usage: windows_crash_case.sh EXE TEST CODE CAUSE FORMAT}
test=${2:?missing TEST}
code=${3:?missing CODE}
cause=${4:?missing CAUSE}
format=${5:?missing FORMAT}

. "$here/case.sh"
# Each failure shows what the run wrote.
fail() {
  echo "windows_crash_case: $*" >&2
  echo "--- report:" >&2
  cat "$work/report" >&2 || true
  echo "--- standard error:" >&2
  cat "$work/err" >&2 || true
  exit 1
}
status=0
# Wine reads the Unix path on its drive of the root folder.
XML_OUTPUT_FILE=$work/out.xml TEST_RUNNER_UNSTABLE=1 WINEDEBUG=-all \
  setarch --addr-no-randomize wine "$exe" -X unstable --format "$format" --test-threads 1 a_passes "$test" \
  >"$work/report" 2>"$work/err" || status=$?
[ "$status" -eq $((code & 0xFF)) ] || fail "exit status $status, expected $((code & 0xFF)) ($code)"
message="the test process crashed with $cause while this test ran"
tr -d '\r' <"$work/err" >"$work/err.txt"
grep -qxF "$message" "$work/err.txt" || fail "standard error gives no cause"
grep -q "^thread '$test' panicked at " "$work/err.txt" || fail "standard error names no $test"
tr -d '\r' <"$work/report" >"$work/report.txt"
case $format in
  pretty)
    grep -qxF "test $test ... FAILED" "$work/report.txt" || fail "no FAILED line"
    grep -q "^test result: FAILED. 1 passed; 1 failed; " "$work/report.txt" || fail "no summary"
    ;;
  json)
    "$here/check_json_lines.sh" "$work/report.txt" >"$work/view" || fail "bad JSON lines"
    jq -se --arg m "$message" '.[-1].event == "failed" and any(.[]; .message == $m)' "$work/view" \
      >/dev/null || fail "no failed result or final event"
    ;;
  junit)
    "$here/check_junit.sh" "$work/report" >/dev/null || fail "bad JUnit report"
    ;;
esac
[ ! -e "$work/out.xml.tmp" ] || fail "XML_OUTPUT_FILE left its .tmp behind"
"$here/check_junit.sh" "$work/out.xml" >"$work/xml_view" || fail "XML_OUTPUT_FILE is not sound"
jq -e --arg t "$test" --arg m "$message" 'any(.testcases[]; .name == $t and .failure.message == $m)' \
  "$work/xml_view" >/dev/null || fail "XML_OUTPUT_FILE has no failed $test"
echo "windows_crash_case: $test ($code) in $format: report complete"
