#!/usr/bin/env bash
# Builds and runs all of the project's own tests: the optimised build, the
# runner library as other projects take it in (scripts/test-consumers.sh),
# the sanitizer builds and the Windows cross build under Wine. The optimised
# build's tests include a short fuzzing run of the terminfo parsers.
# Set TEST_STAGES to a subset of "default consumers asan tsan windows" to run
# fewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
stages=${TEST_STAGES:-default consumers asan tsan windows}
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
    # The quick command too: its preset builds one translation unit per
    # library, which the default build does not try.
    default)
      run_preset default
      bash scripts/run-suite.sh >/dev/null
      ;;
    consumers) bash scripts/test-consumers.sh ;;
    asan) ASAN_OPTIONS=detect_leaks=1 run_preset asan ;;
    # ThreadSanitizer is for the dispatcher and the hook runner's threads.
    tsan) TSAN_OPTIONS=halt_on_error=1 run_preset tsan -R 'Dispatch|Capture|Failure|Hook|e2e\.demo|e2e\.interrupt|e2e\.fail_fast_stops' ;;
    windows) bash scripts/test-windows.sh ;;
    *) echo "unknown stage $stage" >&2; exit 2 ;;
  esac
done
