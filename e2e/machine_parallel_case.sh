#!/usr/bin/env bash
# A machine-readable report of a run on several workers, whose order of
# results varies: the consumers must still read it whole, with every test's
# events present exactly once.
# Usage: machine_parallel_case.sh EXE FORMAT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:?usage: machine_parallel_case.sh EXE FORMAT}
format=${2:?missing FORMAT}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
TEST_RUNNER_UNSTABLE=1 "$exe" -X unstable --format "$format" --test-threads 4 --show-output \
  >"$work/report" || status=$?
[ "$status" -eq 101 ] || { echo "machine_parallel_case: exit status $status, expected 101" >&2; exit 1; }
names=$("$exe" --list | sed -n 's/: test$//p' | sort)

case $format in
  json)
    "$here/check_json_lines.sh" "$work/report" >"$work/view"
    for event in started result; do
      if [ "$event" = started ]; then
        filter='select(.type == "test" and .event == "started") | .name'
      else
        filter='select(.type == "test" and .event != "started") | .name'
      fi
      got=$(jq -r "$filter" "$work/view" | sort)
      [ "$got" = "$names" ] || { echo "machine_parallel_case: $event events name $got" >&2; exit 1; }
    done
    jq -e 'select(.type == "suite" and .event == "failed")
           | .passed == 4 and .failed == 3 and .ignored == 2' "$work/view" >/dev/null
    ;;
  junit)
    "$here/check_junit.sh" "$work/report" >"$work/view"
    # Ignored tests have no element; the other seven have one each.
    expected=$(grep -v '^ignored_' <<<"$names")
    got=$(jq -r '.testcases[].name' "$work/view" | sort)
    [ "$got" = "$expected" ] || { echo "machine_parallel_case: testcases $got" >&2; exit 1; }
    jq -e '.tests == 9 and .failures == 3 and .skipped == 2' "$work/view" >/dev/null
    ;;
  *) echo "machine_parallel_case: unknown format $format" >&2; exit 1 ;;
esac
