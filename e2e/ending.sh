# Sourced by the end-to-end cases that interrupt a run started in the
# background with job control (so that it leads a process group of its
# own). Failures go through the sourcing script's own `fail`.

# send_signal SIGNAL PID TARGET: SIGNAL to the run alone (runner, a CI
# cancel), to its whole process group (group, Ctrl-C at a terminal), or to
# the run and at once to its group (both, as timeout(1) sends it).
send_signal() {
  local signal=$1 pid=$2 target=$3
  case $target in
    group) kill -s "$signal" -- "-$pid" ;;
    both) kill -s "$signal" "$pid" && kill -s "$signal" -- "-$pid" ;;
    runner) kill -s "$signal" "$pid" ;;
    *) fail "unknown target $target" ;;
  esac
}

# await_end PID SECONDS WHAT: waits for the run to end; one still running
# SECONDS later is killed with its group and fails the case ("still running
# SECONDS s after WHAT").
await_end() {
  local pid=$1 seconds=$2 what=$3
  for _ in $(seq $((seconds * 20))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null || return 0
  kill -KILL -- "-$pid"
  fail "still running $seconds s after $what"
}

# check_ended_by PID SIGNAL ERR: the ended run died by SIGNAL (status
# 128 + its number) and wrote nothing to standard error (the file ERR).
check_ended_by() {
  local pid=$1 signal=$2 err=$3 status=0
  wait "$pid" || status=$?
  local expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected (SIG$signal)"
  if [ -s "$err" ]; then
    cat "$err" >&2
    fail "standard error is not empty"
  fi
}
