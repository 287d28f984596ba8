#!/usr/bin/env bash
# Registers a runner executable with ctest through runner_discover_tests, in a
# throw-away CMake project, twice: as is, and with EXTRA_ARGS
# --include-ignored. Runs ctest with --output-junit and prints, per test of
# the JUnit document, its name, its status, and whether its output holds the
# ignore message; the caller compares that with the expected text.
# Usage: ctest_ignored_case.sh EXE MODULE_DIR EXPECTED
set -euo pipefail
exe=${1:?usage: ctest_ignored_case.sh EXE MODULE_DIR EXPECTED}
modules=${2:?usage: ctest_ignored_case.sh EXE MODULE_DIR EXPECTED}
expected=${3:?usage: ctest_ignored_case.sh EXE MODULE_DIR EXPECTED}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/src"
cat >"$work/src/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(discover NONE)
enable_testing()
list(APPEND CMAKE_MODULE_PATH "$modules")
include(RunnerDiscoverTests)
add_executable(table IMPORTED)
set_target_properties(table PROPERTIES IMPORTED_LOCATION "$exe")
runner_discover_tests(table)
runner_discover_tests(table PREFIX included EXTRA_ARGS --include-ignored)
EOF
cmake -S "$work/src" -B "$work/build" -G Ninja >"$work/configure.log" 2>&1 || {
  cat "$work/configure.log" >&2
  exit 1
}
# One included test fails on purpose, so ctest's own status is not the point.
(cd "$work/build" && ctest --output-junit junit.xml >"$work/ctest.log" 2>&1) || true
if [ ! -s "$work/build/junit.xml" ]; then
  echo "ctest_ignored_case: no JUnit output" >&2
  cat "$work/ctest.log" >&2
  exit 1
fi

count=$(xmllint --xpath 'count(//testcase)' "$work/build/junit.xml")
for ((i = 1; i <= count; i++)); do
  case="(//testcase)[$i]"
  name=$(xmllint --xpath "string($case/@name)" "$work/build/junit.xml")
  status=$(xmllint --xpath "string($case/@status)" "$work/build/junit.xml")
  skipped=$(xmllint --xpath "count($case/skipped)" "$work/build/junit.xml")
  failed=$(xmllint --xpath "count($case/failure)" "$work/build/junit.xml")
  output=$(xmllint --xpath "string($case/system-out)" "$work/build/junit.xml")
  message=no
  [[ $output == *"ignored, needs a network"* ]] && message=yes
  echo "$name status=$status skipped=$skipped failure=$failed ignore_message=$message"
done | sort >"$work/actual"
totals=$(xmllint --xpath 'concat("tests=", //testsuite/@tests, " failures=", //testsuite/@failures, " skipped=", //testsuite/@skipped)' "$work/build/junit.xml")
echo "$totals" >>"$work/actual"
if ! diff -u "$expected" "$work/actual"; then
  echo "ctest_ignored_case: the JUnit document differs; ctest said:" >&2
  cat "$work/ctest.log" >&2
  exit 1
fi
