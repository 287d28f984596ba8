#!/usr/bin/env bash
# Compares the report's terminfo reader and expander with ncurses' tput on
# every compiled entry of this machine: the raw `colors` number, setaf 1..3
# and the reset capability (first of sgr0, sgr, op, with no parameters).
#
#   e2e/terminfo_differential.sh PATH/TO/terminfo_differential
#
# tput is run once per capability, and `tput NAME` alone prints a capability
# that takes no parameters unexpanded, so the reset capabilities get dummy
# arguments ("sgr0 0") to be expanded the way the report expands them. tput
# then complains that "0" is no capability (status 4) after printing: status
# 0 and 4 mean present, 1 absent.
set -euo pipefail
tool=$1
command -v tput >/dev/null || { echo "tput not installed: nothing to compare"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TERMINFO_DIRS
export HOME=$work  # no ~/.terminfo of the person running this

# Entries live one level down (a/ansi, 61/ansi); anything else is no entry.
find /usr/share/terminfo /lib/terminfo /etc/terminfo -mindepth 2 -maxdepth 2 -type f 2>/dev/null |
  LC_ALL=C sort >"$work/entries"
count=$(wc -l <"$work/entries")
[ "$count" -gt 0 ] || { echo "no terminfo entries on this machine"; exit 0; }

"$tool" <"$work/entries" >"$work/ours"

# Writes, per entry, the raw bytes tput prints: the colors line, then each
# capability, each followed by ff 1f (preceded by ff 1e when absent); ff 1c
# ends the entry. printf is a builtin, so only tput itself is started.
capture() {
  local path name dir rc
  while IFS= read -r path; do
    name=${path##*/}
    dir=${path%/*}
    dir=${dir%/*}
    rc=0
    TERMINFO=$dir tput -T "$name" colors 2>/dev/null || rc=$?
    if [ "$rc" -eq 3 ]; then
      # ncurses refuses generic entries (gn) outright: nothing to compare.
      printf 'R\377\037\377\034'
      continue
    fi
    printf '\377\037'
    rc=0
    TERMINFO=$dir tput -T "$name" setaf 1 2>/dev/null || rc=$?
    if [ "$rc" -eq 0 ] || [ "$rc" -eq 4 ]; then
      printf '\377\037'
      for n in 2 3; do
        TERMINFO=$dir tput -T "$name" setaf "$n" 2>/dev/null || true
        printf '\377\037'
      done
    else
      printf '\377\036\377\037\377\036\377\037\377\036\377\037'
    fi
    rc=0
    TERMINFO=$dir tput -T "$name" sgr0 0 2>/dev/null || rc=$?
    if [ "$rc" -eq 1 ]; then
      rc=0
      TERMINFO=$dir tput -T "$name" sgr 0 0 0 0 0 0 0 0 0 2>/dev/null || rc=$?
    fi
    if [ "$rc" -eq 1 ]; then
      rc=0
      TERMINFO=$dir tput -T "$name" op 0 2>/dev/null || rc=$?
    fi
    [ "$rc" -ne 1 ] || printf '\377\036'
    printf '\377\037\377\034'
  done
}

# Two halves side by side: the time goes into starting processes.
half=$(((count + 1) / 2))
head -n "$half" "$work/entries" | capture >"$work/raw1" &
pid=$!
tail -n +"$((half + 1))" "$work/entries" | capture >"$work/raw2"
wait "$pid"
cat "$work/raw1" "$work/raw2" >"$work/raw"
size=$(wc -c <"$work/raw")

od -An -v -tx1 -w"$size" "$work/raw" |
  awk -v refused="$work/refused" 'NR == FNR { paths[++n] = $0; next }
       { hex = hex $0 }
       END {
         split(hex, entries, / ff 1c/)
         for (i = 1; i <= n; i++) {
           split(entries[i], f, / ff 1f/)
           if (f[1] == " 52") { print paths[i] > refused; continue }
           colors = f[1]
           gsub(/ 0a/, "", colors); gsub(/ 2d/, "-", colors); gsub(/ 3/, "", colors)
           line = paths[i] " " colors
           for (k = 2; k <= 5; k++) {
             v = f[k]
             if (v ~ / ff 1e/) v = "-"
             gsub(/ /, "", v)
             if (v == "") v = "empty"
             line = line " " v
           }
           print line
         }
       }' "$work/entries" - >"$work/theirs"

touch "$work/refused"
sed 's/^/skipped, ncurses refuses the entry: /' "$work/refused"
# Our lines of the entries tput answered for.
awk 'NR == FNR { skip[$0] = 1; next } !($1 in skip)' "$work/refused" "$work/ours" >"$work/ours_compared"
compared=$(wc -l <"$work/theirs")
if diff "$work/theirs" "$work/ours_compared" >"$work/diff"; then
  echo "terminfo differential: $compared entries compared, all equal"
  exit 0
fi
echo "terminfo differential: mismatches (< tput, > ours) among $compared entries:"
head -n 60 "$work/diff"
echo "$(grep -c '^>' "$work/diff") entries differ"
exit 1
