#!/usr/bin/env bash
# A test that finished, its result still on its way to the report, when
# another test crashed the runner's process (fixtures/crash_queued, two
# workers): the finished test is not the one standard error names, and every
# report says it finished before its result was reported, failed, since the
# result is lost with the process. The run's status, standard output,
# standard error and XML_OUTPUT_FILE document are compared whole with a
# golden file (times normalised), the same in every one of RUNS runs; the
# JSON lines and the JUnit documents must also read as such.
#
# Usage: crash_queued_case.sh EXE FORMAT GOLDEN ACTUAL [RUNS]
#   FORMAT   pretty, terse, json or junit
#   GOLDEN   the expected text; UPDATE_GOLDEN=1 writes it instead
#   ACTUAL   where the first run's text goes
#   RUNS     how many runs (default 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:?usage: crash_queued_case.sh EXE FORMAT GOLDEN ACTUAL [RUNS]}
format=${2:?missing FORMAT}
golden=${3:?missing GOLDEN}
actual=${4:?missing ACTUAL}
runs=${5:-3}

. "$here/case.sh"

unset_runner_settings
# A sanitizer build would take the fatal signal for its own report; the
# runner's handling of it is what is checked here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0"

# run N: one run, its text in $work/text.N.
run() {
  local n=$1 status=0
  rm -f "$work/out.xml"
  XML_OUTPUT_FILE=$work/out.xml TEST_RUNNER_UNSTABLE=1 \
    "$exe" -X unstable --format "$format" --test-threads 2 \
    >"$work/report" 2>"$work/err" || status=$?
  [ ! -e "$work/out.xml.tmp" ] || fail "run $n: XML_OUTPUT_FILE left its .tmp behind"
  case $format in
    json) "$here/check_json_lines.sh" "$work/report" >/dev/null || fail "run $n: bad JSON lines" ;;
    junit) "$here/check_junit.sh" "$work/report" >/dev/null || fail "run $n: bad JUnit report" ;;
  esac
  "$here/check_junit.sh" --whole "$work/out.xml" >/dev/null ||
    fail "run $n: XML_OUTPUT_FILE is not a sound JUnit document"
  run_text "$status" "$work/report" "$work/err" "$work/out.xml" >"$work/text.$n"
}

for n in $(seq "$runs"); do
  run "$n"
  [ "$n" = 1 ] || cmp -s "$work/text.1" "$work/text.$n" ||
    { diff -u "$work/text.1" "$work/text.$n" >&2 || true; fail "run $n differs from run 1"; }
done
mkdir -p "$(dirname "$actual")"
cp "$work/text.1" "$actual"
if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
  mkdir -p "$(dirname "$golden")"
  cp "$actual" "$golden"
  exit 0
fi
diff -u "$golden" "$actual" || fail "the report differs from $golden"
echo "crash_queued_case: $format, $runs runs: the finished test is not blamed"
