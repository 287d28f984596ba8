#!/usr/bin/env bash
# Tests that print past the runner's capture (hang_table under
# HANG_TABLE_PRINT=1, its hanging test skipped: printf, puts and a raw write
# to descriptor 1, text that looks like both formats) with a JSON or JUnit
# report on standard output: the report parses and holds every test, and so
# does the XML_OUTPUT_FILE document. In thread mode what the tests printed
# is on standard error, whole, with capture and without; in process mode it
# is in their captured output, as it always was. Nothing is left behind.
#
# With `crash` (thread mode, one worker), t4 aborts the process after it
# printed (HANG_TABLE_CRASH=1): the runner ends by SIGABRT, both reports,
# crash ending included, still parse and name t4 as crashed, and the
# XML_OUTPUT_FILE document lists t5 as not run.
#
# Usage: machine_print_case.sh HANG_TABLE MODE WORKERS [--no-capture | crash]
#   MODE     thread or process (TEST_RUNNER_ISOLATION)
#   WORKERS  the --test-threads value
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
exe=${1:?usage: machine_print_case.sh HANG_TABLE MODE WORKERS [--no-capture]}
mode=${2:?missing MODE}
workers=${3:?missing WORKERS}
capture=${4:-}
crash=false
expected_status=101
crashed="the test process crashed with SIGABRT (abort) while this test ran"
if [ "$capture" = crash ]; then
  [ "$mode/$workers" = thread/1 ] || fail "crash: thread mode with one worker only"
  capture=
  crash=true
  expected_status=$((128 + $(kill -l ABRT)))
fi

. "$here/case.sh"
mkdir "$work/tmp"

for name in $(compgen -e); do
  case $name in TEST_RUNNER_* | XML_OUTPUT_FILE) unset "$name" ;; esac
done

# What each printing test wrote past the capture, line by line.
printed() {
  local t
  for t in t1 t2 t4; do
    printf '%s: printf <testcase name="x"/> {"type":"x"}\nputs line\n%s: raw write\n' "$t" "$t"
  done
}

# The reports of the run that t4 ended by aborting: t1 passed, t2 failed,
# t4 crashed; XML_OUTPUT_FILE has t5, which the run never reached, as the
# ignored test it is; standard error has what the three printed.
check_crash() {
  local format=$1
  case $format in
    json)
      "$here/check_json_lines.sh" "$work/json.out" >"$work/view" ||
        fail "crash: json: the report does not parse: $(cat "$work/json.out")"
      jq -se --arg m "$crashed" '(map(select(.type == "test" and .event != "started")) | map({(.name): .event}) | add)
                == {"t1": "ok", "t2": "failed", "t4": "failed"}
              and (map(select(.name == "t4" and .event == "failed"))[0].message == $m)
              and .[-1].type == "suite" and .[-1].passed == 1 and .[-1].failed == 2' \
        "$work/view" >/dev/null || fail "crash: json: the report reads $(cat "$work/view")"
      ;;
    junit)
      "$here/check_junit.sh" "$work/junit.out" >"$work/view" ||
        fail "crash: junit: the report is not sound: $(cat "$work/junit.out")"
      jq -e --arg m "$crashed" '.failures == 2 and ([.testcases[].name] | sort) == ["t1", "t2", "t4"]
               and (.testcases | map(select(.name == "t4"))[0].failure.message == $m)' \
        "$work/view" >/dev/null || fail "crash: junit: the report reads $(cat "$work/view")"
      ;;
  esac
  "$here/check_junit.sh" --whole "$work/$format.xml" >"$work/view" ||
    fail "crash: $format: XML_OUTPUT_FILE is not sound"
  jq -e --arg m "$crashed" '.tests == 4 and .failures == 2 and .skipped == 1
           and (.testcases | map(select(.name == "t4"))[0].failure.message == $m)
           and (.testcases | map(select(.name == "t5"))[0].skipped.message == "needs a network")' \
    "$work/view" >/dev/null || fail "crash: $format: XML_OUTPUT_FILE reads $(cat "$work/view")"
  local t
  for t in t1 t2 t4; do
    grep -qxF "$t: raw write" "$work/$format.err" || fail "crash: $format: $t's raw write is not on standard error"
  done
}

for format in json junit; do
  status=0
  crash_setting=()
  $crash && crash_setting=(HANG_TABLE_CRASH=1)
  env TMPDIR=$work/tmp TEST_RUNNER_ISOLATION=$mode TEST_RUNNER_UNSTABLE=1 HANG_TABLE_PRINT=1 \
    XML_OUTPUT_FILE=$work/$format.xml "${crash_setting[@]}" timeout 60 \
    "$exe" -X unstable --format "$format" --test-threads "$workers" --skip t3 $capture \
    >"$work/$format.out" 2>"$work/$format.err" || status=$?
  [ "$status" -eq "$expected_status" ] ||
    fail "$format: status $status, expected $expected_status: $(cat "$work/$format.err")"
  if $crash; then
    check_crash "$format"
    check_nothing_left "$work/tmp"
    continue
  fi
  case $format in
    json)
      "$here/check_json_lines.sh" "$work/$format.out" >"$work/view" ||
        fail "json: the report does not parse: $(cat "$work/$format.out")"
      jq -se '(map(select(.type == "test" and .event != "started")) | map(.name) | sort)
                == ["t1", "t2", "t4", "t5"]
              and .[-1].passed == 2 and .[-1].failed == 1 and .[-1].ignored == 1' \
        "$work/view" >/dev/null || fail "json: the report reads $(cat "$work/view")"
      ;;
    junit)
      "$here/check_junit.sh" "$work/$format.out" >"$work/view" ||
        fail "junit: the report is not sound: $(cat "$work/$format.out")"
      # The ignored t5 is counted, not listed, in this layout.
      jq -e '.tests == 4 and .failures == 1 and ([.testcases[].name] | sort) == ["t1", "t2", "t4"]' \
        "$work/view" >/dev/null || fail "junit: the report reads $(cat "$work/view")"
      ;;
  esac
  "$here/check_junit.sh" --whole "$work/$format.xml" >"$work/view" ||
    fail "$format: XML_OUTPUT_FILE is not sound"
  jq -e '.tests == 4 and ([.testcases[].name] | sort) == ["t1", "t2", "t4", "t5"]' \
    "$work/view" >/dev/null || fail "$format: XML_OUTPUT_FILE reads $(cat "$work/view")"
  # Standard error holds what the tests printed (and without capture what
  # t1 wrote to std::cout), besides t2's failure notice.
  expected=$(printed)
  [ -z "$capture" ] || expected+=$'\nt1 says hello'
  if [ "$mode" = thread ] || [ -n "$capture" ]; then
    # (A test's own process writes straight to ours without capture.)
    diff <(sort <<<"$expected") \
      <(grep -v '^$' "$work/$format.err" | grep -vE "^(thread 't2'|t2 found|note: )" | sort) >/dev/null ||
      fail "$format: standard error does not hold what the tests printed: $(cat "$work/$format.err")"
  else
    [ ! -s "$work/$format.err" ] || fail "$format: standard error holds $(cat "$work/$format.err")"
    grep -qF 't2: raw write' "$work/$format.out" || fail "$format: t2's output was not captured"
  fi
  check_nothing_left "$work/tmp"
done
$crash && capture="a crash"
echo "machine_print_case: $mode mode, $workers workers${capture:+, $capture}: both reports parse and hold every test"
