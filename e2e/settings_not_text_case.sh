#!/usr/bin/env bash
# A setting whose value is not text (here the byte 0xFF, which UTF-8 never
# holds) is an error with status 101 before any test runs, naming the
# variable, for every setting of the runner and of the suite; it is never
# taken as unset. A setting that the run does not need is not read, so it
# stops nothing.
#
# Usage: settings_not_text_case.sh RUNNER_TABLE PRIMER_FIRST_RUN
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
table=${1:?usage: settings_not_text_case.sh RUNNER_TABLE PRIMER_FIRST_RUN}
suite=${2:?missing PRIMER_FIRST_RUN}

. "$here/case.sh"

bad=$'\xff'
shown=$'\xef\xbf\xbd'  # U+FFFD, as the message shows what is not text

# The ambient shell's settings stay out of the runs.
unset TEST_RUNNER_UNSTABLE TEST_RUNNER_THREADS TEST_RUNNER_NOCAPTURE

# run EXE [VAR=VALUE ...] -- [ARGS ...]
run() { run_in "$work" "$@"; }

# Each row: the variable, then what makes the run need it (settings beside
# it, then --, then arguments).
cases=(
  "TEST_RUNNER_UNSTABLE -- -X unstable"
  "TEST_RUNNER_NOCAPTURE --"
  "TEST_RUNNER_SHUFFLE TEST_RUNNER_UNSTABLE=1 -- -X unstable"
  "TEST_RUNNER_SHUFFLE_SEED TEST_RUNNER_UNSTABLE=1 -- -X unstable"
  "TEST_RUNNER_TIME_UNIT TEST_RUNNER_UNSTABLE=1 -- -X unstable --report-time"
  "TEST_RUNNER_TIME_INTEGRATION TEST_RUNNER_UNSTABLE=1 -- -X unstable --ensure-time"
  "TEST_RUNNER_TIME_DOCTEST TEST_RUNNER_UNSTABLE=1 -- -X unstable --report-time"
  "TEST_RUNNER_THREADS --"
  "TEST_RUNNER_ISOLATION --"
  "TEST_RUNNER_KILL_AFTER TEST_RUNNER_ISOLATION=process --"
  "TEST_TOTAL_SHARDS TEST_SHARD_INDEX=0 --"
  "TEST_SHARD_INDEX TEST_TOTAL_SHARDS=2 --"
  "TEST_SHARD_STATUS_FILE --"
  "XML_OUTPUT_FILE --"
  "TEST_RUNNER_BACKTRACE --"
)
for row in "${cases[@]}"; do
  read -r -a words <<<"$row"
  name=${words[0]}
  run "$table" "$name=$bad" "${words[@]:1}" passes
  [ "$status" -eq 101 ] || fail "$name: status $status, expected 101; stdout: $(cat "$work/out")"
  grep -qxF "$name is \`$shown\`, should be valid Unicode text." "$work/err" ||
    fail "$name: stderr does not name it: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: tests ran: $(cat "$work/out")"
done

# Not needed, not read: time thresholds without time options, the shuffle
# settings without unstable options.
run "$table" TEST_RUNNER_TIME_UNIT="$bad" TEST_RUNNER_SHUFFLE="$bad" -- --test-threads 1 passes
[ "$status" -eq 0 ] || fail "settings not needed: status $status; stderr: $(cat "$work/err")"

# The suite's own setting, checked at its entry as a bad number is.
run "$suite" PRIMER_HOOK_TIMEOUT="$bad" -- --test-threads 1
[ "$status" -eq 101 ] || fail "PRIMER_HOOK_TIMEOUT: status $status, expected 101"
[ "$(cat "$work/err")" = "error: PRIMER_HOOK_TIMEOUT is \`$shown\`, should be valid Unicode text." ] ||
  fail "PRIMER_HOOK_TIMEOUT: stderr is $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "PRIMER_HOOK_TIMEOUT: tests ran: $(cat "$work/out")"
echo "settings_not_text_case: every setting that is not text stops the run before it starts"
