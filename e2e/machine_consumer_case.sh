#!/usr/bin/env bash
# One consumer check of a machine-readable report: runs a report-producing
# command, hands its standard output to check_json_lines.sh or
# check_junit.sh, and compares what the consumer read with a golden file.
# Usage: machine_consumer_case.sh EXE FORMAT GOLDEN ACTUAL [ARGS...]
# runs "EXE FORMAT ARGS..." (status 0 or 101 expected), writes the consumer's
# view to ACTUAL and compares it with GOLDEN. UPDATE_GOLDEN=1 rewrites GOLDEN.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 format=$2 golden=$3 actual=$4
shift 4

report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
"$exe" "$format" "$@" >"$report" || status=$?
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
