#!/usr/bin/env bash
# Process mode within the limit on open descriptors: it runs no more tests
# at once than the limit allows, says so once on standard error, and no
# test fails for want of a descriptor. Under `ulimit -n 12` the suite runs
# one test at a time and passes; with 1,000 workers asked under the usual
# 1,024, a table of 3,000 trivial tests all pass. Nothing is left behind.
#
# Usage: isolation_descriptors_case.sh PRIMER_FIRST_RUN QOR TABLE
# (TABLE: the isolation bench, which registers ISOLATION_BENCH_TABLE tests)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
suite=${1:?usage: isolation_descriptors_case.sh PRIMER_FIRST_RUN QOR TABLE}
qor=${2:?missing QOR}
table=${3:?missing TABLE}
. "$here/case.sh"
mkdir "$work/tmp"

set +e
(ulimit -n 12 && TMPDIR=$work/tmp TEST_RUNNER_ISOLATION=process BUILD_BIN_EXE_qor=$qor \
  "$suite" --test-threads 4 --format terse >"$work/out" 2>"$work/err")
status=$?
set -e
[ "$status" -eq 0 ] || fail "ulimit -n 12: status $status: $(cat "$work/out" "$work/err")"
want='warning: the limit on open descriptors lets process mode run 1 worker, not 4 workers'
[ "$(cat "$work/err")" = "$want" ] || fail "ulimit -n 12: stderr: $(cat "$work/err")"
grep -q '^test result: ok\. 7 passed; 0 failed;' "$work/out" || fail "ulimit -n 12: $(cat "$work/out")"
check_nothing_left "$work/tmp"

set +e
(ulimit -n 1024 && TMPDIR=$work/tmp TEST_RUNNER_ISOLATION=process ISOLATION_BENCH_TABLE=3000 \
  "$table" --test-threads 1000 --format terse >"$work/out" 2>"$work/err")
status=$?
set -e
[ "$status" -eq 0 ] || fail "1000 workers: status $status: $(tail -5 "$work/out") $(cat "$work/err")"
grep -Eqx 'warning: the limit on open descriptors lets process mode run [0-9]+ workers, not 1000 workers' \
  "$work/err" || fail "1000 workers: stderr: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "1000 workers: more than one line on stderr"
grep -q '^test result: ok\. 3000 passed; 0 failed;' "$work/out" || fail "1000 workers: $(tail -3 "$work/out")"
check_nothing_left "$work/tmp"
echo "isolation_descriptors_case: within the limit, every test passed"
