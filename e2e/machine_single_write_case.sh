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
# Usage: machine_single_write_case.sh EXE FORMAT
set -euo pipefail
exe=${1:?usage: machine_single_write_case.sh EXE FORMAT}
format=${2:?missing FORMAT}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "machine_single_write_case $format: $*" >&2
  exit 1
}

status=0
TEST_RUNNER_UNSTABLE=1 strace -qq -e trace=write -e signal=none -xx -s 10000000 -o "$work/trace" \
  "$exe" -X unstable --format "$format" --test-threads 4 --show-output >"$work/report" || status=$?
[ "$status" -eq 101 ] || fail "exit status $status, expected 101"

# One chunk file per write to descriptor 1; -xx prints every byte as \xHH.
n=0
while IFS= read -r buffer; do
  n=$((n + 1))
  printf '%b' "$buffer" >"$work/chunk.$n"
done < <(sed -n 's/^write(1, "\(\(\\x[0-9a-f][0-9a-f]\)*\)".*/\1/p' "$work/trace")
[ "$n" -gt 0 ] || fail "no write to standard output was traced"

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
