#!/usr/bin/env bash
# A test's own process, started by hand the way the runner starts it: it
# runs the one test its environment names and writes the judged result on
# its channel, with nothing on its outputs but what the test printed; a name
# that no test has is an error (status 101), with nothing on the channel.
# Neither reads the command line nor writes a report.
#
# Usage: isolation_child_case.sh CRASH_TABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:?usage: isolation_child_case.sh CRASH_TABLE}
. "$here/case.sh"

run_child() {
  set +e
  env TEST_RUNNER_CHILD_TEST="$1" TEST_RUNNER_CHILD_CHANNEL=3 TEST_RUNNER_CHILD_FLAGS=capture \
    "$exe" --format json --no-such-option 3>"$work/channel" >"$work/out" 2>"$work/err"
  status=$?
  set -e
}

run_child a_passes
[ "$status" -eq 0 ] || fail "a_passes: status $status; stderr: $(cat "$work/err")"
[ "$(cat "$work/channel")" = "result ok - - 0" ] || fail "a_passes: channel: $(cat "$work/channel")"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "a_passes printed: $(cat "$work/out" "$work/err")"

run_child h_fails
[ "$status" -eq 0 ] || fail "h_fails: status $status"
[ "$(cat "$work/channel")" = "result failed - hint 0" ] || fail "h_fails: channel: $(cat "$work/channel")"
cat "$work/out" "$work/err" | grep -q "^thread 'h_fails' ([0-9]*) panicked at " || fail "h_fails: no notice"

run_child no_such_test
[ "$status" -eq 101 ] || fail "unknown test: status $status"
[ "$(cat "$work/err")" = 'error: no test is named `no_such_test`' ] ||
  fail "unknown test: stderr: $(cat "$work/err")"
[ ! -s "$work/channel" ] && [ ! -s "$work/out" ] || fail "unknown test wrote a result or output"
echo "isolation_child_case: one test run, the unknown one refused"
