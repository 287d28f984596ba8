#!/usr/bin/env bash
# Runs a crashing test of fixtures/crash_table beside a passing and a failing
# one, in the runner's own process, and checks that the crash costs no
# report: the runner dies by the crash's signal, standard error names the
# test and the signal after what the test printed, the console report is complete in its format, and the
# XML_OUTPUT_FILE document is whole and valid, with the crashed test failed
# and every test listed (one never started as not run).
#
# Usage: crash_case.sh EXE TEST SIGNAL FORMAT WORKERS
#   EXE      the crash_table executable
#   TEST     the crashing test (b_segfaults, c_aborts, ...)
#   SIGNAL   the signal it ends the process with (SEGV, ABRT, FPE, ...)
#   FORMAT   pretty, terse, json or junit
#   WORKERS  test threads; with 1 the report is compared whole
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:?usage: crash_case.sh EXE TEST SIGNAL FORMAT WORKERS}
test=${2:?missing TEST}
signal=${3:?missing SIGNAL}
format=${4:?missing FORMAT}
workers=${5:?missing WORKERS}

. "$here/case.sh"

status=0
XML_OUTPUT_FILE=$work/out.xml TEST_RUNNER_UNSTABLE=1 \
  "$exe" -X unstable --format "$format" --test-threads "$workers" a_passes "$test" h_fails \
  >"$work/report" 2>"$work/err" || status=$?

expected=$((128 + $(kill -l "$signal")))
name=$signal
case $name in
  SEGV) cause="SIGSEGV (segmentation fault)" ;;
  ABRT) cause="SIGABRT (abort)" ;;
  FPE) cause="SIGFPE (arithmetic error)" ;;
  *) fail "no cause text for SIG$name" ;;
esac
message="the test process crashed with $cause while this test ran"
show() {
  echo "--- report:" >&2
  cat "$work/report" >&2
  echo "--- standard error:" >&2
  cat "$work/err" >&2
}
[ "$status" -eq "$expected" ] || { show; fail "exit status $status, expected $expected (SIG$signal)"; }
line=$(grep -n "RUNNER_TEST($test)" "$here/../fixtures/crash_table/crash_table.cc" | cut -d: -f1)
grep -qE "^thread '$test' panicked at fixtures/crash_table/crash_table\.cc:$line:[0-9]+:\$" \
  "$work/err" || { show; fail "standard error names no crashed $test"; }
grep -qxF "$message" "$work/err" || { show; fail "standard error gives no cause"; }
# What the crashed test printed before the fault comes before its notice.
if [ "$test" = b_segfaults ]; then
  printed=$(grep -n -xF "b_segfaults: before the fault" "$work/err" | cut -d: -f1 | head -n 1)
  notice=$(grep -n "^thread 'b_segfaults' panicked" "$work/err" | cut -d: -f1 | head -n 1)
  [ -n "$printed" ] && [ "$printed" -lt "$notice" ] ||
    { show; fail "standard error lacks b_segfaults' output before its notice"; }
fi

# One worker runs the table in order: a_passes, then the crash; h_fails never runs.
case $format in
  pretty | terse)
    sed -E 's/finished in [0-9.]+s/finished in T/' "$work/report" >"$work/view"
    last=$(grep -v '^$' "$work/view" | tail -n 1)
    [[ $last == "test result: FAILED. "* ]] || { show; fail "the report ends with: $last"; }
    grep -qxF "note: $message" "$work/view" || { show; fail "no failure note for $test"; }
    grep -qxF "    $test" "$work/view" || { show; fail "$test is not among the failures"; }
    if [ "$workers" = 1 ]; then
      expected_tail="test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 5 filtered out; finished in T"
      [ "$last" = "$expected_tail" ] || { show; fail "summary: $last"; }
      if [ "$format" = pretty ]; then
        grep -qxF "test $test ... FAILED" "$work/view" || { show; fail "no FAILED line for $test"; }
      else
        grep -qxF "$test --- FAILED" "$work/view" || { show; fail "no FAILED line for $test"; }
      fi
    fi
    ;;
  json)
    "$here/check_json_lines.sh" "$work/report" >"$work/view" || { show; fail "bad JSON lines"; }
    jq -se '.[-1].type == "suite" and .[-1].event == "failed"' "$work/view" >/dev/null ||
      { show; fail "the last JSON line is no failed suite result"; }
    jq -se --arg t "$test" --arg m "$message" \
      'any(.[]; .name == $t and .event == "failed" and .message == $m)' "$work/view" >/dev/null ||
      { show; fail "no failed result for $test"; }
    if [ "$workers" = 1 ]; then
      jq -se '.[-1].passed == 1 and .[-1].failed == 1 and .[-1].filtered_out == 5' "$work/view" \
        >/dev/null || { show; fail "final counts: $(tail -n 1 "$work/view")"; }
    fi
    ;;
  junit)
    "$here/check_junit.sh" "$work/report" >"$work/view" || { show; fail "bad JUnit report"; }
    ;;
  *) fail "unknown format $format" ;;
esac

[ ! -e "$work/out.xml.tmp" ] || fail "XML_OUTPUT_FILE left its .tmp behind"
"$here/check_junit.sh" --whole "$work/out.xml" >"$work/xml_view" ||
  fail "XML_OUTPUT_FILE is not a sound JUnit document"
jq -e --arg t "$test" --arg m "$message" \
  'any(.testcases[]; .name == $t and .failure.message == $m) and .failures >= 1' \
  "$work/xml_view" >/dev/null || fail "XML_OUTPUT_FILE has no failed $test: $(cat "$work/xml_view")"
# Every test is listed; with one worker the last never started.
if [ "$workers" = 1 ]; then
  jq -e '[.testcases[].name] == ["a_passes", "'"$test"'", "h_fails"] and .tests == 3 and
    .failures == 1 and .testcases[2].skipped.message == "not run: the test process crashed"' \
    "$work/xml_view" >/dev/null || fail "XML_OUTPUT_FILE holds: $(cat "$work/xml_view")"
else
  jq -e '([.testcases[].name] | sort) == (["a_passes", "'"$test"'", "h_fails"] | sort)' \
    "$work/xml_view" >/dev/null || fail "XML_OUTPUT_FILE holds: $(cat "$work/xml_view")"
fi
echo "crash_case: $test (SIG$signal) in $format with $workers workers: report complete"
