#!/usr/bin/env bash
# Wall times of one GoogleTest suite built twice (against GoogleTest and
# against the runner's GoogleTest front end): GoogleTest's serial run and
# the front end with a process per test and as many workers as processors
# (with GTEST_BENCH_THREADS=1 also on as many worker threads), each pinned
# with taskset to the first N processors, for each N given.
#
#   bench/gtest_suite_times.sh GTEST_EXE FRONT_END_EXE [N...]   (default: 2 8)
#
# e2e/gtest_real_suites.sh builds leveldb's leveldb_tests both ways.
set -euo pipefail
gtest_exe=$1 ours_exe=$2
shift 2
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(2 8)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

seconds() {  # seconds CPUS ENV... -- ARGV...: wall time of one run, in seconds
  local cpus=$1
  shift
  local start end
  start=$(date +%s.%N)
  env TMPDIR="$scratch" TEST_TMPDIR="$scratch" "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }' 
}

for n in "${counts[@]}"; do
  cpus="0-$((n - 1))"
  g=$(seconds "$n" taskset -c "$cpus" "$gtest_exe")
  p=$(seconds "$n" TEST_RUNNER_ISOLATION=process taskset -c "$cpus" "$ours_exe" --test-threads "$n")
  printf '%d processors: GoogleTest serial %.1f s; front end, processes x%d %.1f s (%.2fx)\n' \
    "$n" "$g" "$n" "$p" "$(awk -v a="$p" -v b="$g" 'BEGIN { print a / b }')"
  if [[ ${GTEST_BENCH_THREADS:-0} == 1 ]]; then
    t=$(seconds "$n" taskset -c "$cpus" "$ours_exe" --test-threads "$n")
    printf '%d processors: front end, threads x%d %.1f s (%.2fx)\n' \
      "$n" "$n" "$t" "$(awk -v a="$t" -v b="$g" 'BEGIN { print a / b }')"
  fi
done
