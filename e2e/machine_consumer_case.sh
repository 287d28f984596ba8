#!/usr/bin/env bash
# One consumer check of a machine-readable report: runs a report-producing
# command, hands its standard output to check_json_lines.sh or
# check_junit.sh, and compares what the consumer read with a golden file.
# Usage: machine_consumer_case.sh [--runner] [--sed EXPR]... EXE FORMAT GOLDEN ACTUAL [ARGS...]
# runs "EXE FORMAT ARGS..." (status 0 or 101 expected), writes the consumer's
# view to ACTUAL and compares it with GOLDEN. UPDATE_GOLDEN=1 rewrites GOLDEN.
# --runner: EXE is a test executable; it runs as "EXE -X unstable --format
#   FORMAT ARGS..." with TEST_RUNNER_UNSTABLE=1, and the view's thread ids and
#   JSON exec_time values, which change from run to run, are normalised.
# --sed EXPR: a further sed -E expression applied to the view.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runner=0
edits=()
while [ $# -gt 0 ]; do
  case $1 in
    --runner) runner=1; shift ;;
    --sed) edits+=(-e "$2"); shift 2 ;;
    *) break ;;
  esac
done
exe=$1 format=$2 golden=$3 actual=$4
shift 4
if [ "$runner" = 1 ]; then
  edits+=(-e "s/thread '([^']*)' \\([0-9]+\\) panicked/thread '\\1' (<TID>) panicked/g"
          -e 's/"exec_time":[-+0-9.eE]+/"exec_time":"<T>"/g')
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
if [ "$runner" = 1 ]; then
  TEST_RUNNER_UNSTABLE=1 "$exe" -X unstable --format "$format" "$@" >"$report" || status=$?
else
  "$exe" "$format" "$@" >"$report" || status=$?
fi
if [ "$status" -ne 0 ] && [ "$status" -ne 101 ]; then
  echo "machine_consumer_case: $exe exited with $status" >&2
  exit 1
fi

mkdir -p "$(dirname "$actual")"
case $format in
  json) "$here/check_json_lines.sh" "$report" >"$actual" ;;
  junit) "$here/check_junit.sh" "$report" >"$actual" ;;
  *) echo "machine_consumer_case: unknown format $format" >&2; exit 1 ;;
esac
if [ ${#edits[@]} -gt 0 ]; then
  sed -E "${edits[@]}" "$actual" >"$actual.tmp"
  mv "$actual.tmp" "$actual"
fi

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
  mkdir -p "$(dirname "$golden")"
  cp "$actual" "$golden"
  echo "updated $golden"
  exit 0
fi
if [ ! -f "$golden" ]; then
  echo "machine_consumer_case: no golden file $golden; actual output is in $actual" >&2
  exit 1
fi
diff -u "$golden" "$actual"
