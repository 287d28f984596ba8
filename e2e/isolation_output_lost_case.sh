#!/usr/bin/env bash
# In process mode a test's output comes back over a pipe into the runner's
# memory. Output the runner has no room for (here a 1 GiB flood under a
# 512 MiB address-space limit) fails the test with a note saying how much was
# lost: a passing test whose output vanished would read as one that printed
# nothing. Nothing is left in TMPDIR and no process of the run stays.
#
# Usage: isolation_output_lost_case.sh FLOOD_TABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
flood_table=${1:?usage: isolation_output_lost_case.sh FLOOD_TABLE}
. "$here/case.sh"
mkdir "$work/tmp"

set +e
TMPDIR=$work/tmp TEST_RUNNER_ISOLATION=process FLOOD_BYTES=1073741824 \
  prlimit --as=536870912 -- "$flood_table" --format terse >"$work/out" 2>"$work/err"
status=$?
set -e
[ "$status" -eq 101 ] || fail "status $status, expected 101: $(head -c 2000 "$work/out" "$work/err")"
note="note: the test's output was not kept whole: 1073741824 bytes of its output were dropped, as there was no memory to hold them"
grep -qxF "$note" "$work/out" || fail "no note of the loss: $(head -c 2000 "$work/out")"
grep -q '^test result: FAILED. 0 passed; 1 failed;' "$work/out" || fail "verdict: $(cat "$work/out")"
check_nothing_left "$work/tmp"
echo "isolation_output_lost_case: the lost output fails the test and says how much"
