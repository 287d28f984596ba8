#!/usr/bin/env bash
# The live status line as a terminal shows it: runs the paced table in
# detached tmux panes and reads each screen back with `capture-pane`.
#
#   e2e/status_line.sh PATH/TO/paced_table [PATH/TO/crash_table]
#
# While a run of several workers goes on, the pane's last line says how many
# tests are done and names the tests running; once it ends, the pane's whole
# history equals the output of the same run sent to a file (times and thread
# ids aside), in the pretty and terse formats and on one worker, where the
# line is drawn below the half-written "test NAME ... ". TEST_RUNNER_STATUS
# =never, TERM=dumb, an unknown TERM and --no-capture get no line at all.
# With the crash table, a segfault while the line is drawn: the line is
# taken away before the crash notice, so the final screen, standard error
# included, still equals the piped output.
set -euo pipefail
table=$1
crash_table=${2:-}
command -v tmux >/dev/null || { echo "tmux not installed: nothing to check"; exit 0; }

work=$(mktemp -d)
sock=$work/tmux.sock
unset TMUX
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cat >"$work/tmux.conf" <<'CONF'
set -g status off
set -g history-limit 100000
set -g remain-on-exit on
set -g default-terminal xterm-256color
CONF

failures=0
# Times, thread ids and the trailing blank lines of a pane differ run to run.
normalise() {
  sed -e 's/ ([0-9]*) panicked/ (N) panicked/; s/finished in [0-9.]*s/finished in T/; s/"exec_time": [0-9.]*/"exec_time": T/' |
    awk '{ l[NR] = $0 } NF { n = NR } END { for (i = 1; i <= n; i++) print l[i] }'
}

# run_case NAME EXPECT_LINE ENV... -- ARGS...: the table in a 100x40 pane
# with ENV set; its screen a second into the run, then its whole history.
run_case() {
  local name=$1 expect_line=$2
  shift 2
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  local cmd="env -u TEST_RUNNER_STATUS -u TEST_RUNNER_THREADS"
  cmd+=" TERMINFO_DIRS=/etc/terminfo:/lib/terminfo:/usr/share/terminfo TERM=xterm-256color"
  cmd+=" $(printf '%q ' "${envs[@]}" "$table" "$@") $errors"
  cmd+="; tmux -S $(printf '%q' "$sock") wait-for -S $name"
  tmux -S "$sock" -f "$work/tmux.conf" new-session -d -s "$name" -x 100 -y 40 "$cmd"
  # Several looks, since a look can fall between a result and the redraw.
  local during="" i
  for i in 1 2 3 4 5 6; do
    sleep 0.3
    during+=$(tmux -S "$sock" capture-pane -p -t "$name")$'\n'
  done
  if ! timeout 60 tmux -S "$sock" wait-for "$name"; then
    echo "FAIL $name: the run did not finish within 60 seconds"
    failures=$((failures + 1))
  fi
  # Besides tmux's word on the dead pane, the pane's shell says that the
  # crash table's run died by its signal.
  tmux -S "$sock" capture-pane -p -J -S - -t "$name" |
    sed '/Pane is dead/d; /Segmentation fault/d' | normalise >"$work/$name.screen"
  tmux -S "$sock" kill-session -t "$name"
  if [ "$errors" = "2>&1" ]; then
    env -u TEST_RUNNER_STATUS -u TEST_RUNNER_THREADS "${envs[@]}" "$table" "$@" 2>&1 |
      normalise >"$work/$name.piped" || true
  else
    env -u TEST_RUNNER_STATUS -u TEST_RUNNER_THREADS "${envs[@]}" "$table" "$@" 2>/dev/null |
      normalise >"$work/$name.piped" || true
  fi
  if ! diff -u "$work/$name.piped" "$work/$name.screen" >"$work/$name.diff"; then
    echo "FAIL $name: the final screen differs from the piped output:"
    cat "$work/$name.diff"
    failures=$((failures + 1))
  fi
  local seen=no
  if grep -Eq '^[0-9]+ of [0-9]+ done, [0-9]+ failed, [0-9]+s' <<<"$during"; then seen=yes; fi
  if [ "$seen" != "$expect_line" ]; then
    echo "FAIL $name: status line seen during the run: $seen, expected $expect_line; screens:"
    printf '%s\n' "$during"
    failures=$((failures + 1))
  fi
  if [ "$expect_line" = yes ] && ! grep -Eq ' done, [0-9]+ failed, [0-9]+s: [a-z_]+' <<<"$during"; then
    echo "FAIL $name: the status line names no running test:"
    printf '%s\n' "$during"
    failures=$((failures + 1))
  fi
}

# Standard error goes to the pane too when this says so.
errors="2>/dev/null"
run_case pretty yes -- --test-threads 4
run_case terse yes -- --test-threads 4 --format terse
run_case one_worker yes -- --test-threads 1
run_case never no TEST_RUNNER_STATUS=never -- --test-threads 4
run_case dumb no TERM=dumb -- --test-threads 4
run_case unknown no TERM=no-such-terminal -- --test-threads 4
run_case json no TEST_RUNNER_UNSTABLE=1 -- --test-threads 4 -X unstable --format json
run_case no_capture no -- --test-threads 4 --no-capture
# The line is drawn as the segfaulting test starts; what the test printed
# ("b_segfaults: before the fault"), which the crash writes first, is
# shorter than the line, so a line left on screen would show its end after
# it. The crash is over before the first look: no line is seen during it.
# The one test alone, so that what is in flight at the crash is known.
if [ -n "$crash_table" ]; then
  errors="2>&1"
  table=$crash_table run_case crash no -- --test-threads 2 --exact b_segfaults
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures status line case(s) failed"
  exit 1
fi
echo "status line: every case passed"
