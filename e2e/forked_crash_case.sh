#!/usr/bin/env bash
# Tests that fork a child which crashes before it execs, then pass or fail
# as usual (fixtures/forked_crash, one worker): the run's status, standard
# output, standard error and XML_OUTPUT_FILE document are the same as those
# of a run whose children exit with status 0 instead, and the same as a
# golden file (times and thread ids normalised). Nothing is left in TMPDIR.
#
# Usage: forked_crash_case.sh EXE ISOLATION FORMAT GOLDEN ACTUAL
#   ISOLATION  thread or process
#   FORMAT     pretty or json
#   GOLDEN     the expected text; UPDATE_GOLDEN=1 writes it instead
#   ACTUAL     where the text of the run with crashing children goes
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:?usage: forked_crash_case.sh EXE ISOLATION FORMAT GOLDEN ACTUAL}
isolation=${2:?missing ISOLATION}
format=${3:?missing FORMAT}
golden=${4:?missing GOLDEN}
actual=${5:?missing ACTUAL}

. "$here/case.sh"

unset_runner_settings
# A sanitizer build would take the child's fault for a report of its own;
# the child is to die by it, as it would without the runner.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_abort=0"

# run CHILDREN: one run whose children crash (crash) or exit (exits), its
# text in $work/text.CHILDREN.
run() {
  local children=$1 status=0
  rm -rf "$work/tmp" "$work/out.xml"
  mkdir "$work/tmp"
  FORKED_CRASH_CHILD=$children TMPDIR=$work/tmp XML_OUTPUT_FILE=$work/out.xml \
    TEST_RUNNER_ISOLATION=$isolation TEST_RUNNER_UNSTABLE=1 \
    timeout 60 "$exe" -X unstable --format "$format" --test-threads 1 \
    >"$work/report" 2>"$work/err" || status=$?
  [ "$status" -ne 124 ] || fail "$children: still running after 60 s"
  [ -z "$(ls -A "$work/tmp")" ] || fail "$children: TMPDIR not empty: $(ls -A "$work/tmp")"
  [ ! -e "$work/out.xml.tmp" ] || fail "$children: XML_OUTPUT_FILE left its .tmp behind"
  if [ "$format" = json ]; then
    "$here/check_json_lines.sh" "$work/report" >/dev/null || fail "$children: bad JSON lines"
  fi
  "$here/check_junit.sh" --whole "$work/out.xml" >/dev/null ||
    fail "$children: XML_OUTPUT_FILE is not a sound JUnit document"
  run_text "$status" "$work/report" "$work/err" "$work/out.xml" |
    sed -E 's/ \([0-9]+\) panicked at / (<TID>) panicked at /g' >"$work/text.$children"
}

run exits
run crash
diff -u "$work/text.exits" "$work/text.crash" >&2 ||
  fail "the report of a run whose children crash differs from one whose children exit"
mkdir -p "$(dirname "$actual")"
cp "$work/text.crash" "$actual"
if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
  mkdir -p "$(dirname "$golden")"
  cp "$actual" "$golden"
  exit 0
fi
diff -u "$golden" "$actual" || fail "the report differs from $golden"
echo "forked_crash_case: $isolation, $format: the children's crashes left the report alone"
