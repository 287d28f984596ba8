#!/usr/bin/env bash
# In process mode each test's process has a temporary directory of its own,
# made and removed by the runner: a test finds TMPDIR and TEST_TMPDIR naming
# the same empty directory and may leave anything there; a product that
# kills the test's process (SIGKILL to its parent) and a stack too small
# for the test (ulimit -s 16) end the process mid-scenario, before the
# suite can remove its home. In every case nothing is left in TMPDIR and no
# process the run started still runs.
#
# Usage: isolation_temp_case.sh PRIMER_FIRST_RUN QOR ODD_NAMES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
suite=${1:?usage: isolation_temp_case.sh PRIMER_FIRST_RUN QOR ODD_NAMES}
qor=${2:?missing QOR}
odd_names=${3:?missing ODD_NAMES}
. "$here/case.sh"
mkdir "$work/tmp"
printf '#!/bin/sh\nkill -KILL $PPID\n' >"$work/kills_its_parent"
chmod +x "$work/kills_its_parent"

run() {
  set +e
  TMPDIR=$work/tmp TEST_RUNNER_ISOLATION=process "$@" >"$work/out" 2>"$work/err"
  status=$?
  set -e
}

run "$odd_names" --test-threads 4 f_temp_dir
[ "$status" -eq 0 ] || fail "f_temp_dir: status $status: $(cat "$work/out" "$work/err")"
check_nothing_left "$work/tmp"

BUILD_BIN_EXE_qor=$work/kills_its_parent run "$suite" --test-threads 4 --format terse
[ "$status" -eq 101 ] || fail "a product that kills its parent: status $status"
killed=$(grep -c "^note: the test's process ended by SIGKILL (killed)$" "$work/out" || true)
[ "$killed" -eq 7 ] || fail "a product that kills its parent: $killed of 7 killed: $(cat "$work/out")"
check_nothing_left "$work/tmp"

(ulimit -s 16 && BUILD_BIN_EXE_qor=$qor run "$suite" --test-threads 4 --format terse) || true
check_nothing_left "$work/tmp"
echo "isolation_temp_case: every test's directory removed, however its process ended"
