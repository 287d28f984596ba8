#!/usr/bin/env bash
# The front end's checks on a plain thread while several tests run
# (fixtures/gtest_threads, suite Parallel, two workers): one that a helper
# the runner started (runner::TestThread) makes fails its own test, with the
# failure in that test's output; one that a plain std::thread makes fails the
# run, with a notice on standard error, since no test can carry it.
#
# And with no flag a suite runs one test at a time, as GoogleTest runs it
# (suite Serial, whose tests fail when another runs at once); asked for
# more workers, or a process per test, it runs them side by side.
#
#   gtest_threads_case.sh GTEST_THREADS_EXE
set -euo pipefail
exe=$1
. "$(dirname "$0")/case.sh"

run_in "$work" "$exe" -- --test-threads 2 "--gtest_filter=Parallel.Companion:Parallel.Runner*"
[ "$status" = 101 ] || fail "runner's helper: status $status, not 101: $(cat "$work/out" "$work/err")"
grep -qx 'test Parallel.RunnerHelperFailureCounts ... FAILED' "$work/out" ||
  fail "runner's helper: its test did not fail: $(cat "$work/out")"
grep -qx "after the runner's helper: HasFatalFailure 0, HasNonfatalFailure 1, HasFailure 1" \
  "$work/out" || fail "runner's helper: its test did not see the failure: $(cat "$work/out")"
grep -qx 'test Parallel.Companion ... ok' "$work/out" ||
  fail "runner's helper: the companion did not pass: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "runner's helper: standard error: $(cat "$work/err")"

run_in "$work" "$exe" -- --test-threads 2 "--gtest_filter=Parallel.Companion:Parallel.Plain*"
[ "$status" = 101 ] || fail "plain thread: status $status, not 101: $(cat "$work/out" "$work/err")"
grep -q '^test result: ok. 2 passed; 0 failed' "$work/out" ||
  fail "plain thread: the tests did not both pass: $(cat "$work/out")"
expected="fixtures/gtest_threads/gtest_threads.cc:LINE: Failure
Failed
on a plain thread
(this check failed on a thread that no running test is known to have started, while several tests ran: the run fails for it; run with --test-threads 1 to have it count for its test)"
got=$(sed 's/\.cc:[0-9]*:/.cc:LINE:/' "$work/err")
[ "$got" = "$expected" ] || fail "plain thread: standard error reads: $got"
for settings in "" "TEST_RUNNER_ISOLATION=process"; do
  run_in "$work" "$exe" $settings -- --gtest_filter=Serial.*
  [ "$status" = 0 ] || fail "serial suite with ${settings:-no settings}: status $status: $(cat "$work/out" "$work/err")"
  grep -q '^test result: ok. 4 passed; 0 failed' "$work/out" ||
    fail "serial suite with ${settings:-no settings}: $(cat "$work/out")"
done
# The suite's own check holds: tests run at once fail it.
for way in "TEST_RUNNER_THREADS=4 --" "-- --test-threads 4"; do
  run_in "$work" "$exe" $way --gtest_filter=Serial.*
  [ "$status" = 101 ] || fail "serial suite on 4 workers ($way): status $status, not 101: $(cat "$work/out")"
done
echo "gtest_threads_case: a runner's helper fails its test; a plain thread among several tests fails the run; a suite runs serially unless asked otherwise"
