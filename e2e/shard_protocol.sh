#!/usr/bin/env bash
# Plays a build farm's part in the sharding protocol against a runner
# executable: for each shard count, runs every shard with TEST_TOTAL_SHARDS,
# TEST_SHARD_INDEX and a fresh TEST_SHARD_STATUS_FILE set, and checks that
# each run touched the status file, that no test ran in two shards, and that
# the shards together ran exactly the tests an unsharded run selects. Done
# once in table order and once shuffled with a fixed seed.
# Usage: shard_protocol.sh EXE "TOTALS" [ARG ...]
#   TOTALS: shard counts separated by blanks, e.g. "1 2 3 7 25"
#   ARGs go to every run (filters, --skip ...), before the format options.
set -euo pipefail
exe=${1:?usage: shard_protocol.sh EXE TOTALS [ARG ...]}
totals=${2:?usage: shard_protocol.sh EXE TOTALS [ARG ...]}
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TEST_TOTAL_SHARDS TEST_SHARD_INDEX TEST_SHARD_STATUS_FILE TEST_RUNNER_SHUFFLE \
  TEST_RUNNER_SHUFFLE_SEED
export TEST_RUNNER_UNSTABLE=1

# The names of the tests that a run reported a result for, one per line.
result_names() {
  sed -n 's/^{ "type": "test", "name": "\([^"]*\)", "event": .*/\1/p' "$1"
}

# run OUT [ARG ...]: one run in the JSON format; a failing test is no fault
# here, but a run that did not get to its summary line is.
run() {
  local out=$1
  shift
  "$exe" "$@" --test-threads 1 -X unstable --format json >"$out" 2>"$out.err" || true
  if ! grep -q '^{ "type": "suite", "event": "\(ok\|failed\)"' "$out"; then
    echo "shard_protocol: run with $* ended without a summary:" >&2
    cat "$out.err" >&2
    exit 1
  fi
}

check_partition() {
  local label=$1
  shift
  run "$work/whole" "$@"
  result_names "$work/whole" | sort >"$work/whole.names"
  if [ ! -s "$work/whole.names" ]; then
    echo "shard_protocol: the unsharded run ($label) selected nothing" >&2
    exit 1
  fi
  for total in $totals; do
    : >"$work/union"
    for ((index = 0; index < total; index++)); do
      status="$work/status-$total-$index"
      TEST_TOTAL_SHARDS=$total TEST_SHARD_INDEX=$index TEST_SHARD_STATUS_FILE=$status \
        run "$work/shard" "$@"
      if [ ! -e "$status" ]; then
        echo "shard_protocol: shard $index of $total ($label) did not touch the status file" >&2
        exit 1
      fi
      result_names "$work/shard" >>"$work/union"
    done
    if dup=$(sort "$work/union" | uniq -d) && [ -n "$dup" ]; then
      echo "shard_protocol: $total shards ($label) ran these more than once:" $dup >&2
      exit 1
    fi
    if ! diff <(sort "$work/union") "$work/whole.names" >"$work/diff"; then
      echo "shard_protocol: $total shards ($label) differ from the unsharded run:" >&2
      cat "$work/diff" >&2
      exit 1
    fi
  done
  echo "$label: $(wc -l <"$work/whole.names") tests, shard counts $totals: partitioned"
}

check_partition "table order" "$@"
check_partition "shuffled" "$@" --shuffle-seed 7
