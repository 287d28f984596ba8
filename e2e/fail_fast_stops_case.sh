#!/usr/bin/env bash
# Fail fast with several workers: once the summary is out, the run stops. The
# first scenario's product fails at once; every later run would sleep for
# 20 s. The run in flight is killed, the scenarios waiting for the suite lock
# start no product, and the process ends well before that run would have.
#
# Usage: fail_fast_stops_case.sh EXE WORKERS   (BUILD_BIN_EXE_qor: the fake)
# Prints how long after the summary the process ended and how many product
# runs started after it; fails when a product outlives the run, a home stays
# in TMPDIR, more than the one run in flight started besides the first, or
# the process outlived the summary by 10 s (the in-flight run's sleep is 20).
set -euo pipefail
. "$(dirname "$0")/nothing_left.sh"
exe=${1:?usage: fail_fast_stops_case.sh EXE WORKERS}
workers=${2:?missing WORKERS}

. "$(dirname "$0")/case.sh"
mkdir "$work/tmp"
count=$work/count

# Each line of the report, stamped with the time it was read.
set +e
TMPDIR=$work/tmp FAKE_QOR_MODE=count:$count,exit:3,sleep:20000,sleep-from:2 TEST_RUNNER_UNSTABLE=1 \
  "$exe" -X unstable --fail-fast --test-threads "$workers" 2>"$work/err" |
  while IFS= read -r line; do printf '%s %s\n' "$(date +%s%N)" "$line"; done >"$work/report"
status=${PIPESTATUS[0]}
set -e
ended=$(date +%s%N)
cat "$work/report"

[ "$status" -eq 101 ] || fail "exit status $status, expected 101"
summary=$(grep -m1 ' test result: FAILED\. 0 passed; 1 failed;' "$work/report" | cut -d' ' -f1) ||
  fail "no summary line"
after_ms=$(( (ended - summary) / 1000000 ))
late=$(awk -v t="$summary" '$2 > t' "$count" | wc -l)
runs=$(wc -l <"$count")
echo "fail_fast_stops_case: $workers workers: ended $after_ms ms after the summary;" \
  "$runs product runs, $late of them started after the summary"

[ "$runs" -le 2 ] || fail "$runs product runs: only the failing one and the one in flight may start"
[ "$after_ms" -lt 10000 ] || fail "the process outlived its summary by $after_ms ms"
check_nothing_left "$work/tmp"
