#!/usr/bin/env bash
# Checks that the differential test's ncurses side answers what the tput
# command prints, so that comparing with the library in-process stands for
# comparing with tput. A handful of entries by default; every installed entry
# with ALL=1 (slow: a process per capability).
#
#   e2e/terminfo/tput_spot_check.sh PATH/TO/terminfo_differential
#
# tput is run once per capability, and `tput NAME` alone prints a capability
# that takes no parameters unexpanded, so the reset capabilities get dummy
# arguments ("sgr0 0") to be expanded the way the report expands them. tput
# then complains that "0" is no capability (status 4) after printing: status
# 0 and 4 mean present, 1 absent, 3 an entry that ncurses refuses.
set -euo pipefail
tool=$1
command -v tput >/dev/null || { echo "tput not installed: nothing to check"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TERMINFO_DIRS
export HOME=$work  # no ~/.terminfo of the person running this

if [ "${ALL:-0}" = 1 ]; then
  find /usr/share/terminfo /lib/terminfo /etc/terminfo -mindepth 2 -maxdepth 2 -type f 2>/dev/null |
    LC_ALL=C sort >"$work/entries"
else
  # A common terminal, one with 32-bit numbers (xterm-direct), padding in
  # the reset string (vt100), the console, a hard-copy terminal that
  # ncurses sets up with a complaint (tty33) and the generic entry that it
  # refuses (unknown).
  for term in xterm-256color xterm-direct vt100 linux tty33 unknown; do
    for base in /usr/share/terminfo /lib/terminfo /etc/terminfo; do
      if [ -f "$base/${term:0:1}/$term" ]; then echo "$base/${term:0:1}/$term"; fi
    done
  done | LC_ALL=C sort >"$work/entries"
fi
[ -s "$work/entries" ] || { echo "no terminfo entries on this machine"; exit 0; }

# Runs tput for the current entry ($dir, $name) with the arguments given;
# sets rc to its status and out to the hex of what it printed ("empty" when
# nothing).
run_tput() {
  rc=0
  TERMINFO=$dir tput -T "$name" "$@" >"$work/out" 2>/dev/null || rc=$?
  out=$(od -An -v -tx1 <"$work/out" | tr -d ' \n')
  out=${out:-empty}
}

# tput's answers for one entry, in the tool's format. $1: path.
describe() {
  local path=$1 name dir line cap
  name=${path##*/}
  dir=${path%/*}
  dir=${dir%/*}
  run_tput colors
  if [ "$rc" -eq 3 ]; then
    echo "$path refused"
    return
  fi
  line="$path $(cat "$work/out")"
  for n in 1 2 3; do
    run_tput setaf "$n"
    if [ "$rc" -eq 0 ] || [ "$rc" -eq 4 ]; then line="$line $out"; else line="$line -"; fi
  done
  for cap in "sgr0 0" "sgr 0 0 0 0 0 0 0 0 0" "op 0" ""; do
    if [ -z "$cap" ]; then
      line="$line -"
      break
    fi
    # shellcheck disable=SC2086  # the capability and its dummy arguments
    run_tput $cap
    if [ "$rc" -ne 1 ]; then
      line="$line $out"
      break
    fi
  done
  echo "$line"
}

while IFS= read -r path; do describe "$path"; done <"$work/entries" >"$work/tput"
xargs -d '\n' "$tool" --ncurses <"$work/entries" >"$work/library"
count=$(wc -l <"$work/entries")
if diff "$work/tput" "$work/library" >"$work/diff"; then
  echo "tput spot check: ncurses in-process answers as tput for $count entries"
  exit 0
fi
echo "tput spot check: the library differs from tput (< tput, > library):"
head -n 60 "$work/diff"
exit 1
