#!/usr/bin/env bash
# A run cut short the way a CI job cuts it (timeout(1) sending SIGNAL) while
# the third test of hang_table never returns, in every format: the runner
# ends by the signal; the report parses, names t3 as failed by the
# interrupt, keeps the results that came before, and its counts agree with
# what it lists; the XML_OUTPUT_FILE document does the same and lists every
# test; nothing is left behind.
#
# Usage: cut_short_case.sh HANG_TABLE SIGNAL MODE WORKERS
#   SIGNAL   INT, TERM or HUP
#   MODE     thread or process (TEST_RUNNER_ISOLATION)
#   WORKERS  the --test-threads value
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
exe=${1:?usage: cut_short_case.sh HANG_TABLE SIGNAL MODE WORKERS}
signal=${2:?missing SIGNAL}
mode=${3:?missing MODE}
workers=${4:?missing WORKERS}

. "$here/case.sh"

case $signal in
  INT) description="SIGINT (interrupt)" ;;
  TERM) description="SIGTERM (termination request)" ;;
  HUP) description="SIGHUP (hangup)" ;;
  *) fail "unknown signal $signal" ;;
esac
message="the run was interrupted by $description while this test ran"
expected_status=$((128 + $(kill -l "$signal")))
mkdir "$work/tmp"

# Pretty and terse: the summary's counts are the listed results, the final
# list of failures holds t2 and t3, and t3's failure names the interrupt.
check_human() {
  local report=$1 summary passed failed ignored
  summary=$(grep '^test result: FAILED\. ' "$report") || fail "$format: no failed summary"
  read -r passed failed ignored < <(sed -E 's/.* ([0-9]+) passed; ([0-9]+) failed; ([0-9]+) ignored;.*/\1 \2 \3/' <<<"$summary")
  local listed
  listed=$(awk '/^failures:$/ {n++; next} n == 2 && /^    / {print $1}' "$report" | sort | tr '\n' ' ')
  [ "$listed" = "t2 t3 " ] || fail "$format: the failures listed are '$listed'"
  [ "$failed" -eq 2 ] || fail "$format: $failed failed in the summary"
  grep -qxF "note: $message" "$report" || fail "$format: t3's failure does not name the interrupt"
  # t1 passed before the hang; with several workers t4 ran too and t5 was ignored.
  local results=$((passed + failed + ignored))
  if [ "$workers" -eq 1 ]; then
    [ "$passed $ignored" = "1 0" ] || fail "$format: $summary"
  else
    [ "$passed $ignored" = "2 1" ] || fail "$format: $summary"
  fi
  [ "$results" -le 5 ] || fail "$format: more results than tests: $summary"
}

check_json() {
  local report=$1
  "$here/check_json_lines.sh" "$report" >"$work/view" || fail "json: the report does not parse"
  jq -se --arg m "$message" '
    (map(select(.type == "test" and .event != "started"))) as $results
    | (.[-1]) as $suite
    | $suite.type == "suite" and $suite.event == "failed"
    and ($results | map(select(.name == "t3"))[0] | .event == "failed" and .message == $m)
    and ($results | map(select(.event == "ok")) | length) == $suite.passed
    and ($results | map(select(.event == "failed")) | length) == $suite.failed
    and ($results | map(select(.event == "ignored")) | length) == $suite.ignored
    and $suite.failed == 2' "$work/view" >/dev/null ||
    fail "json: the report reads $(cat "$work/view")"
}

# A JUnit document: it validates and both consumers read it alike
# (check_junit.sh); t3 is a failure naming the interrupt and the failure
# count is the failure elements'.
# With --whole (the XML_OUTPUT_FILE layout) every test is listed and the
# counts are those of the elements; t4, where the run never started it, is
# not run for the interrupt, and t5 is the ignored test it would have been.
check_junit_document() {
  local what=$1 file=$2 whole=${3:-}
  "$here/check_junit.sh" $whole "$file" >"$work/view" || fail "$what: the document is not sound"
  if [ -n "$whole" ]; then
    jq -e '.tests == 5 and ([.testcases[].name] | sort) == ["t1", "t2", "t3", "t4", "t5"]
             and (.testcases | map(select(.name == "t4"))[0].skipped
                  | . == null or (.message | startswith("not run: the run was interrupted by SIG")))
             and (.testcases | map(select(.name == "t5"))[0].skipped.message == "needs a network")' \
      "$work/view" >/dev/null || fail "$what: the document reads $(cat "$work/view")"
  fi
  jq -e --arg m "$message" '
    (.testcases | map(select(.name == "t3"))[0].failure.message == $m)
    and .failures == (.testcases | map(select(.failure != null)) | length)
    and .failures == 2
    and (.testcases | map(.name) | index("t1") != null)' "$work/view" >/dev/null ||
    fail "$what: the document reads $(cat "$work/view")"
}

for format in pretty terse json junit; do
  rm -f "$work/started"
  status=0
  TMPDIR=$work/tmp TEST_RUNNER_ISOLATION=$mode TEST_RUNNER_UNSTABLE=1 \
    XML_OUTPUT_FILE=$work/$format.xml HANG_TABLE_STARTED=$work/started \
    timeout --preserve-status -s "$signal" 4 \
    "$exe" -X unstable --format "$format" --test-threads "$workers" \
    >"$work/$format.out" 2>"$work/$format.err" || status=$?
  [ -e "$work/started" ] || fail "$format: the run never reached t3"
  [ "$status" -eq "$expected_status" ] ||
    fail "$format: status $status, expected $expected_status: $(cat "$work/$format.err")"
  case $format in
    pretty | terse) check_human "$work/$format.out" ;;
    json) check_json "$work/$format.out" ;;
    junit) check_junit_document "the junit report" "$work/$format.out" ;;
  esac
  check_junit_document "$format: XML_OUTPUT_FILE" "$work/$format.xml" --whole
  [ ! -e "$work/$format.xml.tmp" ] || fail "$format: .tmp left beside XML_OUTPUT_FILE"
  check_nothing_left "$work/tmp"
done
echo "cut_short_case: SIG$signal, $mode mode, $workers workers: every report names t3"
