#!/usr/bin/env bash
# Runs fixtures/stack_overflow, whose second test overflows its thread's
# stack, and checks that the crash handler still finished the report on the
# stack set aside for it: the runner dies by SIGSEGV, standard error names
# the test and the cause, the console report is complete in its format and
# the XML_OUTPUT_FILE document is whole, with the test failed.
#
# Usage: stack_overflow_case.sh EXE FORMAT WORKERS
#   FORMAT   pretty, terse, json or junit
#   WORKERS  test threads; with 1 the counts are checked too
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:?usage: stack_overflow_case.sh EXE FORMAT WORKERS}
format=${2:?missing FORMAT}
workers=${3:?missing WORKERS}
test=b_overflows_its_stack

. "$here/case.sh"
show() {
  echo "--- report:" >&2
  cat "$work/report" >&2
  echo "--- standard error:" >&2
  cat "$work/err" >&2
}

status=0
XML_OUTPUT_FILE=$work/out.xml TEST_RUNNER_UNSTABLE=1 \
  "$exe" -X unstable --format "$format" --test-threads "$workers" >"$work/report" 2>"$work/err" ||
  status=$?

[ "$status" -eq $((128 + $(kill -l SEGV))) ] || { show; fail "exit status $status, expected SIGSEGV"; }
message="the test process crashed with SIGSEGV (segmentation fault) while this test ran"
line=$(grep -n "RUNNER_TEST($test)" "$here/../fixtures/stack_overflow/stack_overflow_tests.cc" |
  cut -d: -f1)
grep -qE "^thread '$test' panicked at fixtures/stack_overflow/stack_overflow_tests\.cc:$line:[0-9]+:\$" \
  "$work/err" || { show; fail "standard error names no crashed $test"; }
grep -qxF "$message" "$work/err" || { show; fail "standard error gives no cause"; }

case $format in
  pretty | terse)
    last=$(grep -v '^$' "$work/report" | tail -n 1 | sed -E 's/finished in [0-9.]+s/finished in T/')
    [[ $last == "test result: FAILED. "* ]] || { show; fail "the report ends with: $last"; }
    grep -qxF "note: $message" "$work/report" || { show; fail "no failure note for $test"; }
    if [ "$workers" = 1 ]; then
      [ "$last" = "test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; finished in T" ] ||
        { show; fail "summary: $last"; }
    fi
    ;;
  json)
    "$here/check_json_lines.sh" "$work/report" >"$work/view" || { show; fail "bad JSON lines"; }
    jq -se --arg t "$test" --arg m "$message" \
      '.[-1].type == "suite" and .[-1].event == "failed" and
       any(.[]; .name == $t and .event == "failed" and .message == $m)' "$work/view" >/dev/null ||
      { show; fail "no failed result for $test or no final event"; }
    ;;
  junit)
    "$here/check_junit.sh" "$work/report" >/dev/null || { show; fail "bad JUnit report"; }
    ;;
  *) fail "unknown format $format" ;;
esac

[ ! -e "$work/out.xml.tmp" ] || fail "XML_OUTPUT_FILE left its .tmp behind"
"$here/check_junit.sh" --whole "$work/out.xml" >"$work/xml_view" || fail "XML_OUTPUT_FILE is not sound"
jq -e --arg t "$test" --arg m "$message" 'any(.testcases[]; .name == $t and .failure.message == $m)' \
  "$work/xml_view" >/dev/null || fail "XML_OUTPUT_FILE has no failed $test: $(cat "$work/xml_view")"
echo "stack_overflow_case: $format with $workers workers: report complete"
