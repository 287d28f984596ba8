#!/usr/bin/env bash
# The small GoogleTest table of e2e/gtest_small built against the installed
# front end (find_package(GTest) against the install's prefix), in one of
# two checks:
#   json      the report of --gtest_output=json:PATH has the layout, names,
#             counts, statuses and failures of the one GoogleTest writes for
#             the same table (Debian's GoogleTest, built here): on one
#             worker thread, and in processes on 8 workers with the
#             directory form of the flag (e2e/gtest_json_shape.py);
#   discover  CMake's gtest_discover_tests registers every test with ctest,
#             in DISCOVERY_MODE POST_BUILD and PRE_TEST, and ctest reports
#             the one failing test as failed and the disabled one as not run.
#
#   gtest_small.sh json|discover SOURCE_DIR BUILD_DIR WORK_DIR
#
# Exits 77 (skipped) for json where Debian's GoogleTest sources are missing.
# Everything it makes stays in WORK_DIR, removed when the check passes.
set -euo pipefail
check=$1 source_dir=$2 build_dir=$3 work=$4
googletest=/usr/src/googletest
table=$source_dir/e2e/gtest_small
if [[ $check == json && ! -f $googletest/CMakeLists.txt ]]; then
  echo "skipped: Debian's GoogleTest sources are not in $googletest"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null

build() {  # build NAME CMAKE_ARGS...
  local name=$1
  shift
  if ! { cmake -S "$table" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" &&
    cmake --build "$work/$name" -j 4; } >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log"
    exit 1
  fi
}

# Nothing a run leaves in its temporary directory.
nothing_left() {
  if [[ -n $(ls -A "$TMPDIR") ]]; then
    echo "gtest_small: $1 left files in TMPDIR:" >&2
    ls -lA "$TMPDIR" >&2
    exit 1
  fi
}

case $check in
  json)
    build gtest -DGOOGLETEST_DIR="$googletest"
    build ours -DCMAKE_PREFIX_PATH="$work/prefix"
    # Every run fails: the table has a failing test.
    "$work/gtest/small_table" --gtest_output="json:$work/gtest.json" >"$work/gtest.out" || true
    "$work/ours/small_table" --test-threads 1 --gtest_output="json:$work/threads.json" \
      >"$work/threads.out" || true
    nothing_left "the thread mode run"
    mkdir "$work/reports"
    TEST_RUNNER_ISOLATION=process "$work/ours/small_table" --test-threads 8 \
      --gtest_output="json:$work/reports/" >"$work/processes.out" || true
    nothing_left "the process mode run"
    python3 "$source_dir/e2e/gtest_json_shape.py" "$work/gtest.json" "$work/threads.json" \
      "$work/reports/small_table.json"
    ;;
  discover)
    # The names as CMake makes them of GoogleTest's listing (the same for
    # GoogleTest itself): a typed test by its type, a parameterised one by
    # its value, a disabled one without its prefix and marked.
    expected='Basics.Fails
Basics.NotRun (Disabled)
Basics.Passes
Basics.SkipsAtRunTime
Counter.StartsAtTen
Numbers.ZeroIsFalse<double>
Numbers.ZeroIsFalse<int>
Words/Lengths.AreShort/"a"
Words/Lengths.AreShort/"bb"'
    for mode in POST_BUILD PRE_TEST; do
      build "$mode" -DCMAKE_PREFIX_PATH="$work/prefix" -DDISCOVERY_MODE="$mode"
      listed=$(ctest --test-dir "$work/$mode" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
      if [[ $listed != "$expected" ]]; then
        echo "gtest_small: $mode: ctest lists" >&2
        echo "$listed" >&2
        exit 1
      fi
      ctest --test-dir "$work/$mode" -j 4 >"$work/$mode.ctest" 2>&1 || true
      # ctest's summary: the failing test failed, the disabled one did not
      # run, every other one passed. (GoogleTest's own run-time skip shows
      # as skipped there, by its "[  SKIPPED ]" line, which the runner's
      # report does not print: here it passes.)
      failed=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Failed)$/\1/p' "$work/$mode.ctest")
      disabled=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Disabled)$/\1/p' "$work/$mode.ctest")
      passed=$(grep -c ' Passed ' "$work/$mode.ctest" || true)
      if [[ $failed != Basics.Fails || $disabled != Basics.NotRun || $passed != 7 ]]; then
        echo "gtest_small: $mode: ctest reports failed [$failed], disabled [$disabled]," \
          "$passed passed, instead of Basics.Fails, Basics.NotRun and 7:" >&2
        cat "$work/$mode.ctest" >&2
        exit 1
      fi
      nothing_left "ctest in $mode mode"
      echo "gtest_small: $mode: 9 tests discovered; 7 passed, Basics.Fails failed, the disabled one not run"
    done
    ;;
esac
rm -rf "$work"
