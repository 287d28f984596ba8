#!/usr/bin/env bash
# Tests that print past the runner's capture (hang_table under
# HANG_TABLE_PRINT=1, its hanging test skipped: printf, puts and a raw write
# to descriptor 1, text that looks like both formats) with a JSON or JUnit
# report on standard output: the report parses and holds every test, and so
# does the XML_OUTPUT_FILE document. In thread mode what the tests printed
# is on standard error, whole, with capture and without; in process mode it
# is in their captured output, as it always was. Nothing is left behind.
#
# Usage: machine_print_case.sh HANG_TABLE MODE WORKERS [--no-capture]
#   MODE     thread or process (TEST_RUNNER_ISOLATION)
#   WORKERS  the --test-threads value
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
exe=${1:?usage: machine_print_case.sh HANG_TABLE MODE WORKERS [--no-capture]}
mode=${2:?missing MODE}
workers=${3:?missing WORKERS}
capture=${4:-}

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

for format in json junit; do
  status=0
  TMPDIR=$work/tmp TEST_RUNNER_ISOLATION=$mode TEST_RUNNER_UNSTABLE=1 HANG_TABLE_PRINT=1 \
    XML_OUTPUT_FILE=$work/$format.xml timeout 60 \
    "$exe" -X unstable --format "$format" --test-threads "$workers" --skip t3 $capture \
    >"$work/$format.out" 2>"$work/$format.err" || status=$?
  [ "$status" -eq 101 ] || fail "$format: status $status, expected 101: $(cat "$work/$format.err")"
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
echo "machine_print_case: $mode mode, $workers workers${capture:+, $capture}: both reports parse and hold every test"
