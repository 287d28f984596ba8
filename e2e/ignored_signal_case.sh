#!/usr/bin/env bash
# A signal that ends a process by default, ignored when the runner starts
# (as nohup ignores SIGHUP), stays ignored: sent to the runner and its group
# mid-run, it changes nothing, and the run ends with its whole report and
# the status it reports.
#
# Usage: ignored_signal_case.sh EXE SIGNAL
#   EXE     primer_first_run; BUILD_BIN_EXE_qor names the fake product,
#           which takes a second and a half and then behaves
#   SIGNAL  USR1, QUIT, ...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
exe=${1:?usage: ignored_signal_case.sh EXE SIGNAL}
signal=${2:?missing SIGNAL}

. "$here/case.sh"

ulimit -c 0
mkdir "$work/tmp"
count=$work/count
set -m
TMPDIR=$work/tmp FAKE_QOR_MODE=count:$count,sleep:1500 \
  env --ignore-signal="$signal" "$exe" --test-threads 1 --exact \
  first_install_emits_primer_and_writes_sentinel >"$work/report" 2>"$work/err" &
pid=$!
set +m
for _ in $(seq 300); do
  [ -s "$count" ] && break
  sleep 0.1
done
[ -s "$count" ] || fail "the product never ran"
kill -s "$signal" "$pid"
kill -s "$signal" -- "-$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "exit status $status after SIG$signal"; }
grep -q '^test result: ok\. 1 passed' "$work/report" || fail "the report ends with: $(tail -n 1 "$work/report")"
check_nothing_left "$work/tmp"
echo "ignored_signal_case: SIG$signal ignored at start stays ignored"
