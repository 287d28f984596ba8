#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and sanitizers and runs each
# for a while on its corpus: the terminfo parser and expander, the hook output
# envelope reader and the command-line splitter.
#
#   fuzz/run.sh [seconds]       run each target for `seconds` (default 60)
#   FUZZ_MERGE=1 fuzz/run.sh N  afterwards merge what the run found into the
#                               committed corpus (only inputs that reach new
#                               edges, hit counts ignored, to keep it small)
#   FUZZ_BUILD_DIR=dir          where binaries and scratch corpora go
#                               (default build-fuzz/ in the source tree)
#
# The committed corpus under fuzz/corpus/<target>/ is only read; new inputs of
# a run go to a scratch folder beside the binaries.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
command -v "$cxx" >/dev/null || { echo "fuzz: $cxx not found"; exit 1; }
mkdir -p "$out"

flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I"$root")
declare -A sources=(
  [terminfo_parse_fuzz]="runner/report/terminfo.cc runner/report/terminfo_expand.cc"
  [terminfo_expand_fuzz]="runner/report/terminfo_expand.cc"
  [envelope_fuzz]="tests/primer_first_run/envelope.cc platform/utf8.cc"
  [arg_split_fuzz]="runner/arg_split.cc runner/option_table.cc platform/utf8.cc platform/error.cc"
)

status=0
for target in terminfo_parse_fuzz terminfo_expand_fuzz envelope_fuzz arg_split_fuzz; do
  srcs=("$root/fuzz/$target.cc")
  for s in ${sources[$target]}; do srcs+=("$root/$s"); done
  echo "fuzz: building $target"
  "$cxx" "${flags[@]}" "${srcs[@]}" -o "$out/$target"
  corpus=$root/fuzz/corpus/$target
  scratch=$out/corpus/$target
  mkdir -p "$corpus" "$scratch"
  echo "fuzz: running $target for ${seconds}s"
  if ! (cd "$out" && "./$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$out/$target-" "$scratch" "$corpus" 2>"$out/$target.log"); then
    echo "fuzz: $target FAILED, see $out/$target.log"
    tail -n 40 "$out/$target.log"
    status=1
    continue
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$out/$target.log" || true
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    "$out/$target" -merge=1 -use_counters=0 -max_len=8192 "$corpus" "$scratch" 2>>"$out/$target.log"
    echo "fuzz: corpus of $target now holds $(ls "$corpus" | wc -l) inputs"
  fi
done
exit $status
