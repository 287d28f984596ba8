#!/usr/bin/env bash
# Builds and runs all of the project's own tests: the format check of every
# C++ file against .clang-format (scripts/check-format.sh), the optimised
# build, the runner library as other projects take it in
# (scripts/test-consumers.sh), the fuzz targets (each run for a few seconds),
# the sanitizer builds and the Windows cross build under Wine.
# Set TEST_STAGES to a subset of "format default consumers fuzz asan tsan
# windows" to run fewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
stages=${TEST_STAGES:-format default consumers fuzz asan tsan windows}
jobs=$(nproc)

run_preset() {
  local preset=$1; shift
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" "$@"
}

for stage in $stages; do
  case $stage in
    # The quick command first: its preset builds one translation unit per
    # library, which the default build does not try. Both use build/, so the
    # default preset comes second and leaves build/ as the later stages
    # expect it.
    default)
      echo "=== suite"
      bash scripts/run-suite.sh >/dev/null
      run_preset default
      ;;
    # First, as it takes seconds: a drift fails the run before any build.
    format) echo "=== format"; bash scripts/check-format.sh ;;
    consumers) bash scripts/test-consumers.sh ;;
    asan) ASAN_OPTIONS=detect_leaks=1 run_preset asan ;;
    # ThreadSanitizer is for the tests of the project's threads (label
    # `threads`: the dispatcher, capture, notices and the hook runner).
    tsan) TSAN_OPTIONS=halt_on_error=1 run_preset tsan -L threads ;;
    # libFuzzer over each parser for a few seconds (label `fuzz`).
    fuzz) run_preset fuzz ;;
    windows) bash scripts/test-windows.sh ;;
    *) echo "unknown stage $stage" >&2; exit 2 ;;
  esac
done
