#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: Clang 16, libFuzzer and the
# address and undefined-behaviour sanitizers) and runs each for a while on
# its corpus. The targets are the fuzz/*_fuzz.cc files, one per parser.
#
#   fuzz/run.sh [seconds]       run each target for `seconds` (default 60)
#   FUZZ_MERGE=1 fuzz/run.sh N  afterwards merge what the run found into the
#                               committed corpus (only inputs that reach new
#                               edges, hit counts ignored, to keep it small)
#   FUZZ_BUILD_DIR=dir          the preset's build folder (default build-fuzz/
#                               in the source tree); scratch corpora and logs
#                               go under dir/fuzz-work
#   FUZZ_SKIP_BUILD=1           run what is built (ctest's e2e.fuzz does)
#
# The committed corpus under fuzz/corpus/<target>/ is only read; new inputs of
# a run go to a scratch folder.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
if [ "${FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  (cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz)
fi
out=$build/fuzz-work
mkdir -p "$out"

status=0
for source in "$root"/fuzz/*_fuzz.cc; do
  target=$(basename "$source" .cc)
  corpus=$root/fuzz/corpus/$target
  scratch=$out/corpus/$target
  mkdir -p "$corpus" "$scratch"
  echo "fuzz: running $target for ${seconds}s"
  if ! (cd "$out" && "$build/$target" -max_total_time="$seconds" -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$out/$target-" "$scratch" "$corpus" \
      2>"$out/$target.log"); then
    echo "fuzz: $target FAILED, see $out/$target.log"
    tail -n 40 "$out/$target.log"
    status=1
    continue
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$out/$target.log" || true
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    "$build/$target" -merge=1 -use_counters=0 -max_len=8192 "$corpus" "$scratch" 2>>"$out/$target.log"
    echo "fuzz: corpus of $target now holds $(ls "$corpus" | wc -l) inputs"
  fi
done
exit $status
