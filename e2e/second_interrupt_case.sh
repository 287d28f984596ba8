#!/usr/bin/env bash
# A second interrupt, well after the first, ends the run at once, by that
# second signal: the first one's clean-up is under way and stalls (the
# long_running table, told to take a minute over the clean-up of its
# abandoned test), and nobody should have to wait for it.
#
# Usage: second_interrupt_case.sh EXE FIRST SECOND
#   EXE     the long_running table
#   FIRST   the signal that starts the clean-up: INT, TERM or HUP
#   SECOND  the signal sent a second later, to the runner alone
set -euo pipefail
. "$(dirname "$0")/ending.sh"
exe=${1:?usage: second_interrupt_case.sh EXE FIRST SECOND}
first=${2:?missing FIRST}
second=${3:?missing SECOND}

. "$(dirname "$0")/case.sh"

set -m
LONG_RUNNING_STALL_CLEANUP=60 TEST_RUNNER_UNSTABLE=1 \
  "$exe" --test-threads 2 >"$work/report" 2>"$work/err" &
pid=$!
set +m

for _ in $(seq 300); do
  grep -q finishes_at_once "$work/report" && break
  sleep 0.1
done
grep -q finishes_at_once "$work/report" || { kill -KILL "$pid"; fail "the run did not reach its long test"; }

kill -s "$first" "$pid"
# Far past the window in which a second signal counts as the first one
# delivered twice: this one is someone asking again.
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the run ended on SIG$first alone: its clean-up did not stall"
sent=$(date +%s%N)
send_signal "$second" "$pid" runner
# The clean-up would take a minute more; ten seconds is "at once" even on a
# loaded machine.
await_end "$pid" 10 "the second signal, SIG$second"
echo "ended $(( ($(date +%s%N) - sent) / 1000000 )) ms after the second signal"
check_ended_by "$pid" "$second" "$work/err"
echo "second_interrupt_case: SIG$first, then SIG$second a second later: ended at once by SIG$second"
