#!/usr/bin/env bash
# The report's colours as a real terminal shows them: runs the demo table in
# detached tmux sessions whose panes tell programs TERM=xterm-256color, and
# reads each screen back with `capture-pane -e`, which writes the colours of
# the cells as SGR sequences of tmux's own: "ESC[31m" before red text,
# "ESC[32m" before green, "ESC[39m" where the foreground returns to the
# default, and no escape at all for a screen of uncoloured text.
#
#   e2e/tmux_colors.sh PATH/TO/demo
#
# Every case runs in its own session on a private server socket; the pane's
# command signals a tmux channel when it ends, and the pane stays open so its
# screen can be read.
set -euo pipefail
demo=$1
command -v tmux >/dev/null || { echo "tmux not installed: nothing to check"; exit 0; }

work=$(mktemp -d)
sock=$work/tmux.sock
unset TMUX  # also when run from inside someone's tmux
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# No status line, panes that outlive their command, a history that keeps
# long outputs whole, and TERM=xterm-256color inside the panes instead of
# tmux's own terminal type.
cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g history-limit 100000
set -g remain-on-exit on
set -g default-terminal xterm-256color
EOF

esc=$'\e'
failures=0
case_count=0

# run_case NAME COMMAND...: runs the command in a fresh 200x50 pane, waits
# for it (at most 60 seconds) and leaves the screen in $screen, the case in
# $name. The command sees TERM=xterm-256color from the system's terminfo
# directories (not from ~/.terminfo) and no runner setting; a leading
# NAME=VALUE argument such as TERM=dumb overrides, and `env -u TERM` as the
# command removes TERM. Standard error goes to $work/NAME.err, shown when a
# check fails: the report is on standard output, and a sanitizer's own
# coloured diagnostics there would only confuse the checks (other tests
# judge those).
run_case() {
  name=$1
  shift
  local cmd="env -u TERMINFO -u MSYSCON"
  local setting
  for setting in THREADS NOCAPTURE SHUFFLE SHUFFLE_SEED TIME_UNIT TIME_INTEGRATION \
                 TIME_DOCTEST UNSTABLE BACKTRACE; do
    cmd+=" -u TEST_RUNNER_$setting"
  done
  cmd+=" TERMINFO_DIRS=/etc/terminfo:/lib/terminfo:/usr/share/terminfo TERM=xterm-256color"
  cmd+=" $(printf '%q ' "$@") 2>$(printf '%q' "$work/$name.err")"
  cmd+="; tmux -S $(printf '%q' "$sock") wait-for -S $name"
  case_count=$((case_count + 1))
  tmux -S "$sock" -f "$work/tmux.conf" new-session -d -s "$name" -x 200 -y 50 "$cmd"
  if ! timeout 60 tmux -S "$sock" wait-for "$name"; then
    echo "FAIL $name: the command did not finish within 60 seconds"
    failures=$((failures + 1))
  fi
  # The history and the screen, without tmux's own note on the ended command.
  screen=$(tmux -S "$sock" capture-pane -e -p -S - -t "$name" | sed '/Pane is dead/d')
  tmux -S "$sock" kill-session -t "$name"
}

# The screen with ESC shown as "<ESC>", for messages.
shown() {
  printf '%s\n' "${screen//$esc/<ESC>}" | awk '{ l[NR] = $0 } NF { n = NR } END { for (i = 1; i <= n; i++) print l[i] }'
  if [ -s "$work/$name.err" ]; then
    echo "(standard error, last lines:)"
    tail -n 20 "$work/$name.err"
  fi
}

# expect_line NAME REGEX: some line of the screen matches the extended
# regular expression (ESC written as \e inside it; a leading ^ also allows
# the ESC[39m that tmux puts at the start of a line when the line before
# ended in colour).
expect_line() {
  local re=${2//\\e/$esc}
  [[ $re != ^* ]] || re="^($esc\[39m)?${re#^}"
  if ! grep -Eq -- "$re" <<<"$screen"; then
    echo "FAIL $1: no line matches ${2}"
    shown
    failures=$((failures + 1))
  fi
}

# expect_plain NAME: the screen holds no escape at all, and text (so that an
# empty screen does not pass).
expect_plain() {
  if [[ $screen == *"$esc"* ]]; then
    echo "FAIL $1: escape sequences on a screen that should have no colour"
    shown
    failures=$((failures + 1))
  elif [[ -z ${screen//[[:space:]]/} ]]; then
    echo "FAIL $1: empty screen"
    failures=$((failures + 1))
  fi
}

both=(--test-threads 1 --exact prints_and_passes prints_and_fails)

# A pretty run with one passing and one failing test: the words are coloured
# and nothing else is, the captured output of the failure included.
run_case pretty "$demo" "${both[@]}"
expect_line pretty '^test prints_and_passes \.\.\. \e\[32mok$'
expect_line pretty '^test prints_and_fails \.\.\. \e\[31mFAILED$'
expect_line pretty '^test result: \e\[31mFAILED\e\[39m\. 1 passed; 1 failed; '
expect_line pretty '^(\e\[39m)?---- prints_and_fails stdout ----$'
expect_line pretty '^some context before the failure$'
expect_line pretty '^running 2 tests$'

# A passing run ends in a green "ok".
run_case passing "$demo" --test-threads 1 --exact prints_and_passes
expect_line passing '^test result: \e\[32mok\e\[39m\. 1 passed; 0 failed; '

# Terse: green dots; a failure ends the line of dots with the progress and
# gets a line with a red FAILED.
run_case terse_passing "$demo" -q --test-threads 1 --exact addition_works integration_passes \
  prints_and_passes
expect_line terse_passing '^\e\[32m\.\.\.$'
expect_line terse_passing '^test result: \e\[32mok\e\[39m\. 3 passed; '
run_case terse "$demo" -q --test-threads 1 --exact addition_works prints_and_passes prints_and_fails
expect_line terse '^\e\[32m\.\e\[39m 1/3$'
expect_line terse '^prints_and_fails --- \e\[31mFAILED$'
expect_line terse '^\e\[32m\.$'

# No listing line is coloured.
run_case list "$demo" --list
expect_plain list
expect_line list '^prints_and_passes: test$'

# Colour off: by the option, by auto when the test output goes straight to
# the terminal, by auto when standard output is no terminal, and for a
# terminal whose entry has no colours (or no terminal type at all).
run_case never "$demo" --color never "${both[@]}"
expect_plain never
expect_line never '^test prints_and_fails \.\.\. FAILED$'
run_case no_capture "$demo" --color auto --no-capture "${both[@]}"
expect_plain no_capture
expect_line no_capture '^test prints_and_passes \.\.\. all is well$'
run_case dumb TERM=dumb "$demo" --color always "${both[@]}"
expect_plain dumb
run_case no_term env -u TERM "$demo" --color always "${both[@]}"
expect_plain no_term
# shellcheck disable=SC2016  # expanded by the inner shell
run_case redirected sh -c 'out=$1; shift; "$0" "$@" >"$out"; cat "$out"' \
  "$demo" "$work/auto.out" "${both[@]}"
expect_plain redirected
expect_line redirected '^test prints_and_passes \.\.\. ok$'

# `always` into a file: the entry's own sequences (sgr0 of xterm-256color is
# ESC ( B ESC [ m), not tmux's.
# shellcheck disable=SC2016
run_case always_file sh -c 'out=$1; shift; "$0" --color always "$@" >"$out"; cat -v "$out"' \
  "$demo" "$work/always.out" "${both[@]}"
expect_line always_file '^test prints_and_fails \.\.\. \^\[\[31mFAILED\^\[\(B\^\[\[m$'

if [ "$failures" -ne 0 ]; then
  echo "tmux colours: $failures of the checks failed"
  exit 1
fi
echo "tmux colours: $case_count cases as expected"
