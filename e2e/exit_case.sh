#!/usr/bin/env bash
# A test that ends the process normally (exit, quick_exit, exit on a thread
# of its own) after another test was reported FAILED: the run ends as by a
# crash of the tests in flight. Checks that the status is 101 whatever the
# exit asked for, the report is whole in its format and says the exit
# crashed the tests in flight, XML_OUTPUT_FILE is a whole document with no
# .tmp beside it, the home a test held is gone and its product no longer
# runs. In process mode the test's process exits alone, as before.
#
# Usage: exit_case.sh EXIT_TABLE HOW FORMAT [ISOLATION]
#   HOW        exit:N, quick_exit:N or thread:N (fixtures/exit_table)
#   FORMAT     pretty, terse, json or junit
#   ISOLATION  thread (the default) or process
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
exe=${1:?usage: exit_case.sh EXIT_TABLE HOW FORMAT [ISOLATION]}
how=${2:?missing HOW}
format=${3:?missing FORMAT}
isolation=${4:-thread}

. "$here/case.sh"

mkdir "$work/tmp"
status=0
TMPDIR=$work/tmp EXIT_TABLE_HOW=$how EXIT_TABLE_HOME=1 XML_OUTPUT_FILE=$work/out.xml \
  TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_ISOLATION=$isolation \
  "$exe" -X unstable --format "$format" --test-threads 2 >"$work/report" 2>"$work/err" ||
  status=$?
[ "$status" -eq 101 ] || fail "exit status $status, expected 101"

call=${how%%:*}
[ "$call" = thread ] && call=exit
case $call in
  exit) cause="exit(${how#*:})" ;;
  quick_exit) cause="quick_exit()" ;;
esac
if [ "$isolation" = process ]; then
  message="the test's process exited with status ${how#*:} before it reported a result"
else
  message="the test process crashed with $cause while this test ran"
fi

case $format in
  pretty | terse)
    last=$(grep -v '^$' "$work/report" | tail -n 1)
    [[ $last == "test result: FAILED. "* ]] || fail "the report ends with: $last"
    grep -qF "$message" "$work/report" || fail "the report does not say: $message"
    ;;
  json)
    "$here/check_json_lines.sh" "$work/report" >"$work/view"
    jq -se '.[-1].type == "suite" and .[-1].event == "failed"' \
      "$work/view" >/dev/null || fail "the last JSON line is no failed suite: $(tail -n 1 "$work/view")"
    jq -se --arg m "$message" 'any(.[]; .name == "c_exits" and .event == "failed" and
      ((.stdout // "") + (.message // "") | contains($m)))' "$work/view" >/dev/null ||
      fail "no failed c_exits saying: $message"
    ;;
  junit)
    "$here/check_junit.sh" "$work/report" >/dev/null
    ;;
  *) fail "unknown format $format" ;;
esac

[ ! -e "$work/out.xml.tmp" ] || fail "XML_OUTPUT_FILE left as .tmp"
"$here/check_junit.sh" "$work/out.xml" >"$work/xml_view" || fail "XML_OUTPUT_FILE is not sound"
jq -e --arg m "$message" '.failures >= 2 and any(.testcases[]; .name == "c_exits" and
  ((.failure.message // "") + (.system_out // "") | contains($m)))' "$work/xml_view" >/dev/null ||
  fail "XML_OUTPUT_FILE holds $(cat "$work/xml_view")"
check_nothing_left "$work/tmp"
echo "exit_case: $how in $format, $isolation mode: status 101, every report whole"
