#!/usr/bin/env bash
# The primer suite under `ulimit -n 4`, started with descriptor 3 held open
# so that not one descriptor is left to it: every scenario fails (no
# sentinel can be written, no product started), and the homes' removal,
# which can open no directory, still takes every home that a plain rmdir
# can, so no empty home is left; a home that could not be emptied is named
# by its scenario's notice. Exit status 101, and no process of the run left.
#
# Usage: fd_limit_case.sh SUITE QOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=${1:?usage: fd_limit_case.sh SUITE QOR}
qor=${2:?missing QOR}
. "$here/case.sh"
. "$here/nothing_left.sh"

tmp=$work/tmp
mkdir "$tmp"
set +e
(
  # Whatever the caller left open above 2 goes first, so that 3 is the
  # one descriptor the limit allows.
  for fd in $(ls /proc/$BASHPID/fd); do
    [ "$fd" -le 2 ] || eval "exec $fd>&-" 2>/dev/null || true
  done
  ulimit -n 4
  exec 3</dev/null
  TMPDIR=$tmp BUILD_BIN_EXE_qor=$qor exec "$suite" --test-threads 1
) >"$work/out" 2>"$work/err"
status=$?
set -e
[ "$status" -eq 101 ] || fail "exit status $status, expected 101: $(cat "$work/out" "$work/err")"
grep -qx 'test result: FAILED. 0 passed; 7 failed; 0 ignored; 0 measured; 0 filtered out; finished in [0-9.]*s' \
  "$work/out" || fail "unexpected summary: $(cat "$work/out")"
for home in "$tmp"/.tmp* "$tmp"/*; do
  [ -e "$home" ] || continue
  [ -n "$(ls -A "$home")" ] || fail "an empty home was left behind: $home"
  grep -qF "temporary home left behind: $home: " "$work/out" || fail "no notice names $home"
done
check_no_process "TMPDIR=$tmp"
rm -rf "${tmp:?}"/.tmp*
check_nothing_left "$tmp"
