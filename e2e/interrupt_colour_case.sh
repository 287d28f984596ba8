#!/usr/bin/env bash
# An interrupted pretty run with colours on leaves no colour set: the suite
# runs with `--color always` against a fake product that passes two
# scenarios (their "ok" in colour) and hangs in the third; the signal comes
# there. Every colour the report set before and after the interrupt must be
# reset by the end of the output, or the user's terminal stays coloured.
#
# Usage: interrupt_colour_case.sh EXE SIGNAL TARGET
#   EXE     primer_first_run, with BUILD_BIN_EXE_qor naming the fake product
#   SIGNAL  INT, TERM or HUP
#   TARGET  runner or group (see interrupt_case.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
. "$here/ending.sh"
exe=${1:?usage: interrupt_colour_case.sh EXE SIGNAL TARGET}
signal=${2:?missing SIGNAL}
target=${3:?missing TARGET}

. "$here/case.sh"

mkdir "$work/tmp"
count=$work/count

set -m
TMPDIR=$work/tmp FAKE_QOR_MODE=count:$count,sleep-from:3,sleep:60000 \
  TERM=xterm-256color TERMINFO_DIRS=/etc/terminfo:/lib/terminfo:/usr/share/terminfo \
  "$exe" --color always --test-threads 1 >"$work/report" 2>"$work/err" &
pid=$!
set +m

for _ in $(seq 300); do
  [ "$(wc -l <"$count" 2>/dev/null || echo 0)" -ge 3 ] && break
  sleep 0.1
done
[ "$(wc -l <"$count" 2>/dev/null || echo 0)" -ge 3 ] || { kill -KILL -- "-$pid"; fail "the run did not reach its third scenario"; }

send_signal "$signal" "$pid" "$target"
await_end "$pid" 30 "SIG$signal"
check_ended_by "$pid" "$signal" "$work/err"

# Follows every SGR sequence in order: one with no parameter, 0, 39 or 49
# resets the colour, any other sets one.
coloured=0
colours_set=0
while IFS= read -r sequence; do
  params=${sequence#$'\e['}
  params=${params%m}
  IFS=';' read -r -a list <<<"$params"
  [ ${#list[@]} -eq 0 ] && list=("")
  for p in "${list[@]}"; do
    case $p in
      "" | 0 | 00 | 39 | 49) coloured=0 ;;
      *) coloured=1; colours_set=$((colours_set + 1)) ;;
    esac
  done
done < <(grep -ao $'\e\[[0-9;]*m' "$work/report" || true)
shown=$(sed 's/\x1b/<ESC>/g' "$work/report" | tail -n 5)
[ "$colours_set" -gt 0 ] || fail "no colour in the report, nothing was checked: $shown"
[ "$coloured" -eq 0 ] || fail "the report ends with a colour set: $shown"
last=$(grep -av '^$' "$work/report" | tail -n 1 | sed 's/\x1b\[[0-9;]*m//g; s/\x1b(B//g')
[[ $last == "test result: FAILED. "* ]] || fail "the report ends with: $last"
check_nothing_left "$work/tmp"
echo "interrupt_colour_case: SIG$signal to the $target after $colours_set colours: none left set"
