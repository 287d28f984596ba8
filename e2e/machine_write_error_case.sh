#!/usr/bin/env bash
# One write-error check of the machine-readable reports on a real run: the
# report's standard output fails, and the runner must stop with status 101,
# the single line "error: io error when listing tests: " + the diagnostic on
# standard error, and no more report bytes than had been written before.
# Usage: machine_write_error_case.sh EXE CASE FORMAT
# CASE:
#   full        standard output is /dev/full (the first write fails);
#   closed      standard output is closed;
#   closed_log  standard output is closed and a log file is asked for: the
#               report must not land in the log file, which is opened after
#               standard output was found closed;
#   broken_pipe standard output is a pipe whose reader is gone;
#   file_limit  standard output is a file that may grow only by the bytes the
#               report writes before the test results come in: the JUnit
#               declaration, or the JSON suite and test started lines; the
#               file must hold exactly those bytes afterwards.
#   list_full   a listing (--list: JSON lines, or the pretty listing for junit)
#               on /dev/full.
set -euo pipefail
exe=${1:?usage: machine_write_error_case.sh EXE CASE FORMAT}
case_name=${2:?missing CASE}
format=${3:?missing FORMAT}
prefix='error: io error when listing tests: '

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TEST_RUNNER_UNSTABLE=1
unset TEST_RUNNER_THREADS TEST_RUNNER_NOCAPTURE TEST_RUNNER_SHUFFLE TEST_RUNNER_SHUFFLE_SEED
run=("$exe" -X unstable --format "$format" --test-threads 1 --exact passes_quietly fails_quietly)

fail() {
  echo "machine_write_error_case $case_name $format: $*" >&2
  echo "--- standard error was:" >&2
  cat "$work/err" >&2 2>/dev/null || true
  exit 1
}

status=0
case $case_name in
  full)
    "${run[@]}" >/dev/full 2>"$work/err" || status=$?
    diagnostic='Os { code: 28, kind: StorageFull, message: "No space left on device" }'
    ;;
  list_full)
    "$exe" -X unstable --format "$format" --list >/dev/full 2>"$work/err" || status=$?
    diagnostic='Os { code: 28, kind: StorageFull, message: "No space left on device" }'
    ;;
  closed)
    "${run[@]}" >&- 2>"$work/err" || status=$?
    diagnostic='Os { code: 9, kind: Uncategorized, message: "Bad file descriptor" }'
    ;;
  closed_log)
    "${run[@]}" --logfile "$work/log" >&- 2>"$work/err" || status=$?
    [ -f "$work/log" ] && [ ! -s "$work/log" ] || fail "the log file holds $(head -c 300 "$work/log")"
    # The deprecation warning ends without a line break.
    prefix="warning: \`--logfile\` is deprecated$prefix"
    diagnostic='Os { code: 9, kind: Uncategorized, message: "Bad file descriptor" }'
    ;;
  broken_pipe)
    # Open the FIFO read-write so that opening does not block, take a write
    # end, then close the only read end: every write now fails with EPIPE.
    mkfifo "$work/fifo"
    exec 4<>"$work/fifo" 5>"$work/fifo" 4<&-
    "${run[@]}" >&5 2>"$work/err" || status=$?
    exec 5>&-
    diagnostic='Os { code: 32, kind: BrokenPipe, message: "Broken pipe" }'
    ;;
  file_limit)
    case $format in
      junit) expected='<?xml version="1.0" encoding="UTF-8"?>' ;;
      json)
        expected='{ "type": "suite", "event": "started", "test_count": 2 }
{ "type": "test", "event": "started", "name": "fails_quietly" }
' ;;
      *) fail "unknown format" ;;
    esac
    # The limit counts from the start of the file, so the file starts with
    # padding and the report is appended: exactly the expected bytes fit.
    padding=1000
    head -c "$padding" /dev/zero | tr '\0' '#' >"$work/out"
    limit=$((padding + ${#expected}))
    # A process that exceeds the limit gets SIGXFSZ; ignored, the write fails
    # with EFBIG instead, which is what the runner must report.
    trap '' XFSZ
    prlimit --fsize="$limit" "${run[@]}" >>"$work/out" 2>"$work/err" || status=$?
    trap - XFSZ
    tail -c +"$((padding + 1))" "$work/out" >"$work/report"
    printf '%s' "$expected" | cmp -s - "$work/report" ||
      fail "standard output holds $(od -c "$work/report" | head -20), not only the bytes written before the results"
    # Which kind name EFBIG maps to is the platform layer's choice.
    diagnostic='Os { code: 27, kind: <any>, message: "File too large" }'
    sed -E -i 's/kind: [A-Za-z]+,/kind: <any>,/' "$work/err"
    ;;
  *) fail "unknown case" ;;
esac

[ "$status" -eq 101 ] || fail "exit status $status, expected 101"
printf '%s%s\n' "$prefix" "$diagnostic" | cmp -s - "$work/err" ||
  fail "standard error is not the single line: $prefix$diagnostic"
