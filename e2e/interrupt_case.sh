#!/usr/bin/env bash
# Interrupts a run mid-test and checks that it leaves nothing behind: the
# runner ends by the same signal, its report is complete in its format with
# a failed verdict (the run did not reach its end), no product it started
# still runs, and its private TMPDIR is empty.
#
# Usage: interrupt_case.sh EXE KIND FORMAT SIGNAL TARGET [ISOLATION]
#   KIND    primer: EXE is primer_first_run, BUILD_BIN_EXE_qor names the
#           fake product, which hangs in the first scenario's run;
#           table: EXE is long_running, whose second test sleeps a minute
#   FORMAT  pretty, json or junit
#   SIGNAL  INT, TERM, HUP, or any other signal that ends a process by
#           default and is no fault (QUIT, USR1, ALRM, ...)
#   TARGET  runner: the signal goes to the runner alone (a CI cancel);
#           group: to its whole process group (Ctrl-C at a terminal); both:
#           to the runner and at once to its group, as timeout(1) sends it
#   ISOLATION  thread (the default) or process: TEST_RUNNER_ISOLATION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
. "$here/ending.sh"
exe=${1:?usage: interrupt_case.sh EXE KIND FORMAT SIGNAL TARGET}
kind=${2:?missing KIND}
format=${3:?missing FORMAT}
signal=${4:?missing SIGNAL}
target=${5:?missing TARGET}
isolation=${6:-thread}
# SIGQUIT, SIGXCPU and SIGXFSZ dump core by default: not into the build tree.
ulimit -c 0

. "$here/case.sh"

mkdir "$work/tmp"
count=$work/count

# Job control gives the run a process group of its own, as a shell at a
# terminal does, and keeps SIGINT at its default in the background job.
set -m
case $kind in
  primer)
    TMPDIR=$work/tmp FAKE_QOR_MODE=count:$count,sleep:60000 TEST_RUNNER_UNSTABLE=1 \
      TEST_RUNNER_ISOLATION=$isolation \
      "$exe" -X unstable --format "$format" --test-threads 1 >"$work/report" 2>"$work/err" &
    ;;
  table)
    TMPDIR=$work/tmp TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_ISOLATION=$isolation \
      "$exe" -X unstable --format "$format" --test-threads 2 >"$work/report" 2>"$work/err" &
    ;;
  *) fail "unknown kind $kind" ;;
esac
pid=$!
set +m

# Wait until the run is mid-test: the product sleeps, or the quick test of
# the table has been reported (the JUnit report shows nothing before its end).
started=false
for _ in $(seq 300); do
  case $kind/$format in
    primer/*) [ -s "$count" ] && started=true ;;
    table/junit) sleep 1 && started=true ;;
    table/*) grep -q finishes_at_once "$work/report" && started=true ;;
  esac
  $started && break
  sleep 0.1
done
$started || fail "the run did not reach its test"

sent=$(date +%s%N)
send_signal "$signal" "$pid" "$target"
await_end "$pid" 30 "SIG$signal"
echo "ended $(( ($(date +%s%N) - sent) / 1000000 )) ms after SIG$signal"
check_ended_by "$pid" "$signal" "$work/err"

case $format in
  pretty)
    last=$(grep -v '^$' "$work/report" | tail -n 1)
    [[ $last == "test result: FAILED. "* ]] || fail "the report ends with: $last"
    ;;
  json)
    "$here/check_json_lines.sh" "$work/report" >"$work/view"
    jq -se '.[-1].type == "suite" and .[-1].event == "failed"' \
      "$work/view" >/dev/null || fail "the last JSON line is no failed suite: $(tail -n 1 "$work/view")"
    ;;
  junit)
    "$here/check_junit.sh" "$work/report" >/dev/null
    ;;
  *) fail "unknown format $format" ;;
esac

if [ "$kind" = primer ]; then
  [ -s "$count" ] || fail "the product never ran"
fi
check_nothing_left "$work/tmp"
echo "interrupt_case: $kind $format SIG$signal to the $target, $isolation mode: sound"
