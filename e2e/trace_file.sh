#!/usr/bin/env bash
# The trace file of TEST_RUNNER_TRACE_FILE read back: after a whole run of
# the paced table on four workers, and after a run that a segfault ends
# (the crash table), the file is one whole Chrome Trace Event document with
# a slice per test on four tracks at most, no slice overlapping another on
# its track, outcomes as the run reported them, and no "{path}.tmp" left.
# Where speedscope (build-tools/viewer, which scripts/pictures.sh installs
# it) and Chromium are found, speedscope also opens the file in headless
# Chromium, and its page must name the profile and its four tracks.
#
#   e2e/trace_file.sh PATH/TO/paced_table PATH/TO/crash_table
set -euo pipefail
paced=$1
crash=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=""
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# check TRACE EXPECTED_SLICES: the document's shape, in Python's json; the
# slices' names and outcomes, sorted, must match the regular expression.
check() {
  python3 - "$1" "$2" <<'PY'
import json, re, sys
path, expected = sys.argv[1], sys.argv[2]
doc = json.load(open(path))
events = doc["traceEvents"]
assert doc["displayTimeUnit"] == "ms", doc
for e in events:
    assert e["ph"] in ("M", "X", "i") and e["pid"] == 1 and isinstance(e["tid"], int), e
    if e["ph"] == "X":
        assert isinstance(e["ts"], int) and isinstance(e["dur"], int) and e["dur"] >= 0, e
slices = [e for e in events if e["ph"] == "X" and e.get("cat") == "test"]
tracks = {}
for e in slices:
    tracks.setdefault(e["tid"], []).append((e["ts"], e["ts"] + e["dur"], e["name"]))
for tid, spans in tracks.items():
    spans.sort()
    for a, b in zip(spans, spans[1:]):
        assert a[1] <= b[0], f"track {tid}: {a} overlaps {b}"
names = {e["tid"]: e["args"]["name"] for e in events if e["ph"] == "M" and e["name"] == "thread_name"}
assert all(tid in names for tid in tracks), names
got = " ".join(sorted(f'{e["name"]}={e["args"]["outcome"]}' for e in slices))
assert re.fullmatch(expected, got), f"slices: {got}\nexpected: {expected}"
assert len(tracks) <= 4, tracks
PY
}

PACED_TABLE_SCALE=1 TEST_RUNNER_TRACE_FILE="$work/paced.json" "$paced" --test-threads 4 \
  >"$work/paced.out" 2>&1 || true
check "$work/paced.json" "$(printf '%s\n' builds_the_index=ok checks_the_config=ok \
  compresses_the_log=ok downloads_the_mirror=failed encodes_the_video=ok formats_the_report=ok \
  gathers_the_metrics=ok hashes_the_archive=ok imports_the_fixtures=ok joins_the_cluster=failed \
  keeps_the_cache_warm=ok loads_the_plugins=ok | sort | tr '\n' ' ' | sed 's/ $//')"

status=0
TEST_RUNNER_TRACE_FILE="$work/crash.json" "$crash" --test-threads 3 a_passes b_segfaults h_fails \
  >"$work/crash.out" 2>&1 || status=$?
[ "$status" -ne 0 ] || { echo "FAIL: the crash table's run did not end by its crash"; exit 1; }
# a_passes may still be in flight when its neighbour crashes the process.
check "$work/crash.json" "a_passes=(ok|failed) b_segfaults=failed h_fails=failed"
grep -q '"crash: SIGSEGV' "$work/crash.json" || { echo "FAIL: no crash mark"; exit 1; }
if ls "$work"/*.tmp >/dev/null 2>&1; then echo "FAIL: a .tmp file was left"; exit 1; fi

speedscope=$here/../build-tools/viewer/node_modules/speedscope/dist/release
chromium=$(command -v chromium || true)
if [ ! -f "$speedscope/index.html" ] || [ -z "$chromium" ]; then
  echo "trace file: checked; speedscope or Chromium not found, so the viewer check skipped"
  exit 0
fi
# shellcheck source=../scripts/speedscope_page.sh
. "$here/../scripts/speedscope_page.sh"
serve_speedscope "$speedscope" "$work/paced.json" paced "$work"
timeout 60 "$chromium" --headless --no-sandbox --disable-gpu --user-data-dir="$work/chrome" \
  --virtual-time-budget=4000 --dump-dom "$url" 2>/dev/null >"$work/dom.html"
if ! grep -q '(1/4)' "$work/dom.html" || ! grep -q 'paced - speedscope' "$work/dom.html"; then
  echo "FAIL: speedscope did not show the trace's four tracks:"
  sed 's/></>\n</g' "$work/dom.html" | head -40
  exit 1
fi
echo "trace file: checked, and speedscope shows its four tracks"
