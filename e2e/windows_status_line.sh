#!/usr/bin/env bash
# The status line through the Windows console API, under Wine: in a tmux
# pane Wine gives the program a console, and without TERM the line is drawn
# by moving the console's cursor and blanking its row. A second into a run
# of the paced table on four workers the pane shows the line; once the run
# ends the pane's whole history equals the same run's output sent to a pipe,
# where there is no console and so no line.
# Usage: windows_status_line.sh <paced_table.exe> <emulator command...>
set -euo pipefail
table=$1
shift
command -v tmux >/dev/null || { echo "tmux not installed: nothing to check"; exit 0; }
emulator=$(printf '%q ' "$@")
work=$(mktemp -d)
sock=$work/tmux.sock
unset TMUX
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g status off\nset -g history-limit 100000\nset -g remain-on-exit on\n' \
  >"$work/tmux.conf"
normalise() {
  tr -d '\r' | sed -e 's/ ([0-9]*) panicked/ (N) panicked/; s/finished in [0-9.]*s/finished in T/' |
    awk '{ l[NR] = $0 } NF { n = NR } END { for (i = 1; i <= n; i++) print l[i] }'
}
settings="env -u TERM -u TERMINFO -u TERMINFO_DIRS -u MSYSCON -u TEST_RUNNER_STATUS PACED_TABLE_SCALE=1"
tmux -S "$sock" -f "$work/tmux.conf" new-session -d -s run -x 100 -y 40 \
  "$settings $emulator $(printf '%q' "$table") --test-threads 4 2>/dev/null; tmux -S $(printf '%q' "$sock") wait-for -S run"
during=""
for _ in 1 2 3 4 5 6 7 8; do
  sleep 0.4
  during+=$(tmux -S "$sock" capture-pane -p -t run)$'\n'
done
timeout 60 tmux -S "$sock" wait-for run || { echo "FAIL: the run did not finish within 60 seconds"; exit 1; }
tmux -S "$sock" capture-pane -p -J -S - -t run | sed '/Pane is dead/d' | normalise >"$work/screen"
eval "$settings $emulator $(printf '%q' "$table") --test-threads 4" 2>/dev/null </dev/null |
  normalise >"$work/piped" || true
if ! grep -Eq '^[0-9]+ of 12 done, [0-9]+ failed, [0-9]+s: [a-z_]+' <<<"$during"; then
  echo "FAIL: no status line on the console during the run; screens:"
  printf '%s\n' "$during"
  exit 1
fi
if grep -q ' done, ' "$work/piped"; then
  echo "FAIL: a status line in the piped output:"
  cat "$work/piped"
  exit 1
fi
if ! diff -u "$work/piped" "$work/screen"; then
  echo "FAIL: the final screen differs from the piped output"
  exit 1
fi
echo "windows status line: ok"
