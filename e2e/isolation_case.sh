#!/usr/bin/env bash
# Each test in a process of its own, on a table whose tests crash by each
# fatal signal, throw from a thread of their own, hang, print past the
# runner's streams, pass and fail: every test is reported, each crash fails
# its own test with its signal named, the hang is killed at the limit, a raw
# write to descriptor 1 is the printing test's captured output, the JUnit
# document is valid and complete, the run ends with 101 and nothing it
# started still runs.
#
# Usage: isolation_case.sh CRASH_TABLE WORKERS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
exe=${1:?usage: isolation_case.sh CRASH_TABLE WORKERS}
workers=${2:?missing WORKERS}

. "$here/case.sh"
# A sanitizer build would take the fatal signals for its own report, and the
# child would exit with its status; how the runner reports a crashed child
# is what is checked here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0"

mkdir "$work/tmp"

set +e
TMPDIR=$work/tmp TEST_RUNNER_ISOLATION=process TEST_RUNNER_KILL_AFTER=1 TEST_RUNNER_UNSTABLE=1 \
  "$exe" -X unstable --format junit --show-output --test-threads "$workers" \
  >"$work/out.xml" 2>"$work/err"
status=$?
set -e
[ "$status" -eq 101 ] || fail "exit status $status, expected 101; stderr: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "the run wrote to stderr: $(cat "$work/err")"
view=$("$here/check_junit.sh" "$work/out.xml")

# name, then the failure message expected ("-": passes; "assert": an
# ordinary failed check, no message).
expected='a_passes -
b_segfaults the test'"'"'s process ended by SIGSEGV (segmentation fault)
c_aborts the test'"'"'s process ended by SIGABRT (abort)
d_divides_by_zero the test'"'"'s process ended by SIGFPE (arithmetic error)
e_thread_throws the test'"'"'s process ended by SIGABRT (abort)
f_hangs the test ran longer than TEST_RUNNER_KILL_AFTER (1s) and was killed
g_prints -
h_fails assert'
got=$(jq -r '.testcases | sort_by(.name)[] |
  "\(.name) \(if .failure == null then "-" else (.failure.message // .failure.type) end)"' <<<"$view")
[ "$got" = "$expected" ] || fail "results differ: expected
$expected
got
$got"
jq -e '.tests == 8 and .failures == 6 and .skipped == 0' <<<"$view" >/dev/null ||
  fail "counts: $(jq -c '{tests, failures, skipped}' <<<"$view")"

# Every way of printing lands in the test's own output, in the order written.
prints=$(jq -r '.testcases[] | select(.name == "g_prints") | .system_out' <<<"$view")
want='g_prints: printf
g_prints: std::cout
g_prints: raw write to descriptor 1
g_prints: raw write to descriptor 2'
[ "$prints" = "$want" ] || fail "g_prints output: $prints"
# The failing check's notice is the same as on a worker thread.
jq -r '.testcases[] | select(.name == "h_fails") | .system_out' <<<"$view" |
  grep -q "^thread 'h_fails' ([0-9]*) panicked at " || fail "h_fails has no notice"
check_nothing_left "$work/tmp"
echo "isolation_case: $workers workers: every test reported, nothing left"
