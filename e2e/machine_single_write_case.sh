#!/usr/bin/env bash
# Checks how a machine-readable report reaches standard output on a real run
# with several workers: every JSON line in one write of its own (so that a
# reader never sees half a line), and the JUnit report as the declaration in
# a write of its own at the start of the run and the document, one line, in
# the writes at its end (the finished test cases go out as they are kept, so
# a large output is not copied once more to make one write of it). The
# writes of the coordinating thread are traced with strace; together they
# must make up the whole report, so a write cut short and retried shows up
# as a chunk that is not a line.
#
# The report goes out through a descriptor of its own, a duplicate of
# standard output made at the start (close-on-exec), while descriptor 1
# points at standard error: nothing of the report is written to descriptor 1.
# With PRINTING_TABLE (fixtures/hang_table, whose tests print past the
# capture with printf, puts and write), every thread is traced: the tests'
# writes go to descriptor 1 and reach standard error, the report's
# descriptor carries the report alone, and the document parses.
# Usage: machine_single_write_case.sh EXE FORMAT [PRINTING_TABLE]
# Exits with 77 (skipped) where strace is missing.
set -euo pipefail
exe=${1:?usage: machine_single_write_case.sh EXE FORMAT [PRINTING_TABLE]}
format=${2:?missing FORMAT}
printing=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v strace >/dev/null; then
  echo "machine_single_write_case $format: skipped: no strace"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "machine_single_write_case $format: $*" >&2
  exit 1
}

# The report's descriptor: the one the runner duplicates standard output to.
report_descriptor() {
  local fd
  fd=$(sed -n 's/^\([0-9]* *\)\?fcntl(1, F_DUPFD_CLOEXEC, [0-9]*) *= *\([0-9]*\)$/\2/p' "$work/trace" | head -n 1)
  [ -n "$fd" ] || fail "standard output was not duplicated close-on-exec for the report"
  grep -qE "^([0-9]+ +)?dup2\(2, 1\) *= *1$" "$work/trace" ||
    fail "descriptor 1 was not pointed at standard error"
  # Standard output is the real one again after the report's last write.
  tail -n 1 < <(grep -E "^([0-9]+ +)?(write\($fd,|dup2\($fd, 1\))" "$work/trace") |
    grep -qE "dup2\($fd, 1\) *= *1$" || fail "descriptor 1 was not put back after the report"
  echo "$fd"
}

# write_chunks FD PREFIX: one file PREFIX.N per write to FD from the report's
# descriptor's making on (a sanitizer's runtime may have used the number
# before), in order; prints their count. -xx prints every byte as \xHH.
write_chunks() {
  local fd=$1 prefix=$2 count=0 buffer
  while IFS= read -r buffer; do
    count=$((count + 1))
    printf '%b' "$buffer" >"$prefix.$count"
  done < <(sed -n '/fcntl(1, F_DUPFD_CLOEXEC/,$p' "$work/trace" |
    sed -n "s/^\([0-9]* *\)\?write($fd, \"\(\(\\\\x[0-9a-f][0-9a-f]\)*\)\".*/\2/p")
  echo "$count"
}

if [ -n "$printing" ]; then
  status=0
  HANG_TABLE_PRINT=1 TEST_RUNNER_UNSTABLE=1 \
    strace -f -qq -e trace=write,fcntl,dup2 -e signal=none -xx -s 10000000 -o "$work/trace" \
    "$printing" -X unstable --format "$format" --test-threads 3 --skip t3 \
    >"$work/report" 2>"$work/err" || status=$?
  [ "$status" -eq 101 ] || fail "printing: exit status $status, expected 101"
  fd=$(report_descriptor)
  [ "$fd" -ne 1 ] || fail "printing: the report writes to descriptor 1"
  n=$(write_chunks "$fd" "$work/chunk")
  for i in $(seq 1 "$n"); do cat "$work/chunk.$i"; done | cmp -s - "$work/report" ||
    fail "printing: the writes to the report's descriptor $fd do not make up the report"
  printed=$(write_chunks 1 "$work/printed")
  # t1, t2 and t4 each write to descriptor 1 with printf, puts and write.
  [ "$printed" -ge 3 ] || fail "printing: $printed writes to descriptor 1, expected the tests' own"
  for t in t1 t2 t4; do
    grep -qxF "$t: raw write" "$work/err" || fail "printing: $t's raw write is not on standard error"
  done
  [ "$(grep -c '^puts line$' "$work/err")" -eq 3 ] || fail "printing: the puts lines are not on standard error"
  case $format in
    json)
      "$here/check_json_lines.sh" "$work/report" >"$work/view" || fail "printing: the report does not parse"
      jq -se '[.[] | select(.type == "test" and .event != "started") | .name] | sort == ["t1", "t2", "t4", "t5"]' \
        "$work/view" >/dev/null || fail "printing: the report reads $(cat "$work/view")"
      ;;
    junit)
      "$here/check_junit.sh" "$work/report" >"$work/view" || fail "printing: the document is not sound"
      # The ignored t5 is counted, not listed, in this layout.
      jq -e '.tests == 4 and .failures == 1 and ([.testcases[].name] | sort == ["t1", "t2", "t4"])' \
        "$work/view" >/dev/null ||
        fail "printing: the document reads $(cat "$work/view")"
      ;;
  esac
  echo "machine_single_write_case $format: the tests printed to descriptor 1 ($printed writes), the report went out whole through descriptor $fd"
  exit 0
fi

status=0
TEST_RUNNER_UNSTABLE=1 strace -qq -e trace=write,fcntl,dup2 -e signal=none -xx -s 10000000 -o "$work/trace" \
  "$exe" -X unstable --format "$format" --test-threads 4 --show-output >"$work/report" || status=$?
[ "$status" -eq 101 ] || fail "exit status $status, expected 101"

fd=$(report_descriptor)
[ "$(write_chunks 1 "$work/stray")" -eq 0 ] || fail "the report wrote to descriptor 1"
# One chunk file per write to the report's descriptor.
n=$(write_chunks "$fd" "$work/chunk")
[ "$n" -gt 0 ] || fail "no write to the report's descriptor was traced"

for i in $(seq 1 "$n"); do cat "$work/chunk.$i"; done | cmp -s - "$work/report" ||
  fail "the traced writes do not make up the report"

lines_in() { tr -cd '\n' <"$1" | wc -c; }
ends_with_line_feed() { [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ]; }
case $format in
  json)
    for i in $(seq 1 "$n"); do
      [ "$(lines_in "$work/chunk.$i")" -eq 1 ] && ends_with_line_feed "$work/chunk.$i" ||
        fail "write $i is not exactly one line: $(head -c 200 "$work/chunk.$i")"
    done
    [ "$n" -eq 20 ] || fail "$n writes, expected 20 lines (2 per test, 2 for the suite)"
    ;;
  junit)
    [ "$n" -ge 2 ] || fail "$n writes, expected the declaration and the document"
    printf '%s' '<?xml version="1.0" encoding="UTF-8"?>' | cmp -s - "$work/chunk.1" ||
      fail "the first write is not the declaration"
    for i in $(seq 2 "$n"); do cat "$work/chunk.$i"; done >"$work/document"
    [ "$(lines_in "$work/document")" -eq 1 ] && ends_with_line_feed "$work/document" ||
      fail "the document is not one line ending the report"
    ;;
  *) fail "unknown format" ;;
esac
