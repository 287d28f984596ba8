#!/usr/bin/env bash
# The report paths (XML_OUTPUT_FILE, --logfile, TEST_SHARD_STATUS_FILE) are
# fixed and checked before any test runs:
#   - relative paths are made absolute at the start, so a test that moves
#     the process to another working directory does not move the reports;
#   - a directory is an error with status 101 before anything runs;
#   - a FIFO that no process reads is refused at once (never waited on),
#     and one that a process reads is written in place, never replaced;
#   - a character device is written in place and stays a device. As root
#     the device is a private null device made in the scratch folder, never
#     the machine's /dev/null; otherwise it is /dev/null, which a process
#     without root cannot replace.
# Every run is bounded by timeout(1), so a wait shows as a failure, not a hang.
#
# Usage: report_paths_case.sh REPORT_PATHS_TABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
table=${1:?usage: report_paths_case.sh REPORT_PATHS_TABLE}

. "$here/case.sh"

# run DIR [VAR=VALUE ...] -- [ARGS ...]: the table on one worker in DIR.
run() {
  local dir=$1
  shift
  run_in "$dir" "$table" "$@" --test-threads 1
  [ "$status" -ne 124 ] || fail "$*: the run waited until timeout ended it"
}

# refused WHAT PATTERN: the run stopped with 101 before any test, saying PATTERN.
refused() {
  [ "$status" -eq 101 ] || fail "$1: status $status, expected 101; stderr: $(cat "$work/err")"
  grep -q -- "$2" "$work/err" || fail "$1: stderr does not say '$2': $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$1: tests ran: $(cat "$work/out")"
}

# Relative paths, and a test that changes the working directory before the
# reports are finished.
mkdir -p "$work/run/elsewhere"
run "$work/run" XML_OUTPUT_FILE=out.xml TEST_TOTAL_SHARDS=1 TEST_SHARD_INDEX=0 \
  TEST_SHARD_STATUS_FILE=status REPORT_PATHS_MOVE_TO=elsewhere -- --logfile log.txt
[ "$status" -eq 0 ] || fail "relative paths: status $status; stderr: $(cat "$work/err")"
"$here/check_junit.sh" "$work/run/out.xml" >"$work/view" || fail "relative paths: out.xml not sound"
jq -e '[.testcases[].name] == ["changes_directory", "passes"]' "$work/view" >/dev/null ||
  fail "relative paths: out.xml holds $(cat "$work/view")"
[ "$(cat "$work/run/log.txt")" = "$(printf 'ok changes_directory\nok passes')" ] ||
  fail "relative paths: log.txt holds $(cat "$work/run/log.txt")"
[ -f "$work/run/status" ] || fail "relative paths: the status file was not touched"
[ -z "$(ls -A "$work/run/elsewhere")" ] ||
  fail "relative paths: written where the test moved to: $(ls -A "$work/run/elsewhere")"
[ "$(ls -A "$work/run" | sort | tr '\n' ' ')" = "elsewhere log.txt out.xml status " ] ||
  fail "relative paths: left $(ls -A "$work/run")"

# refused_at_each PATH XML LOG STATUS: PATH as XML_OUTPUT_FILE, as --logfile
# and as TEST_SHARD_STATUS_FILE is refused with the pattern given for each.
refused_at_each() {
  run "$work" XML_OUTPUT_FILE="$1" --
  refused "XML_OUTPUT_FILE=$1" "$2"
  run "$work" -- --logfile "$1"
  refused "--logfile $1" "$3"
  run "$work" TEST_SHARD_STATUS_FILE="$1" --
  refused "TEST_SHARD_STATUS_FILE=$1" "$4"
}

# A directory.
mkdir "$work/dir"
refused_at_each "$work/dir" "^error: io error when listing tests: .*IsADirectory.*$work/dir" \
  "error: io error when listing tests: .*IsADirectory" \
  "^TEST_SHARD_STATUS_FILE cannot be touched: .*$work/dir"
[ -d "$work/dir" ] && [ -z "$(ls -A "$work/dir")" ] || fail "directory: changed"
[ ! -e "$work/dir.tmp" ] || fail "directory: dir.tmp left behind"

# A FIFO that no process reads: refused at once, left as it was.
mkfifo "$work/fifo"
unread="$work/fifo is a FIFO that no process reads"
refused_at_each "$work/fifo" "$unread" "$unread" "$unread"
[ -p "$work/fifo" ] || fail "FIFO: no longer a FIFO"
[ ! -e "$work/fifo.tmp" ] || fail "FIFO: fifo.tmp left behind"

# A FIFO that a process reads: the document goes through it, in place. The
# reader is this shell, which holds the FIFO open before the run starts
# (read and write, so the open itself never waits) and reads the document
# up to its end; the pipe holds a document this small whole.
exec 3<>"$work/fifo"
run "$work" XML_OUTPUT_FILE="$work/fifo" --
[ "$status" -eq 0 ] || fail "FIFO with a reader: status $status; stderr: $(cat "$work/err")"
: >"$work/from_fifo"
while IFS= read -r -t 10 line <&3; do
  printf '%s\n' "$line" >>"$work/from_fifo"
  case $line in *'</testsuites>'*) break ;; esac
done
exec 3<&-
"$here/check_junit.sh" "$work/from_fifo" >/dev/null || fail "FIFO with a reader: document not sound"
[ -p "$work/fifo" ] || fail "FIFO with a reader: replaced"
[ ! -e "$work/fifo.tmp" ] || fail "FIFO with a reader: fifo.tmp left behind"

# A character device.
if [ "$(id -u)" -eq 0 ]; then
  mknod "$work/null" c 1 3
  device=$work/null
  run "$work" XML_OUTPUT_FILE="$device" TEST_TOTAL_SHARDS=1 TEST_SHARD_INDEX=0 \
    TEST_SHARD_STATUS_FILE="$device" -- --logfile "$device"
else
  device=/dev/null
  run "$work" XML_OUTPUT_FILE="$device" -- --logfile "$device"
fi
[ "$status" -eq 0 ] || fail "device $device: status $status; stderr: $(cat "$work/err")"
[ -c "$device" ] || fail "device $device: no longer a character device"
[ ! -e "$device.tmp" ] || fail "device $device: $device.tmp left behind"
grep -q '^test result: ok. 2 passed' "$work/out" || fail "device $device: $(cat "$work/out")"
echo "report_paths_case: relative paths, directories, FIFOs and devices sound"
