#!/usr/bin/env bash
# Runs the primer suite and the demo table as sharded sh_tests under Bazel
# (bazel/workspace), offline: the three repositories Bazel's own tools would
# download are replaced by the stubs in bazel/stubs. Then checks, from the
# test logs, that the shards of each test together ran every test of its
# selection exactly once.
# Usage: bazel_sharded.sh BAZEL SOURCE_DIR WORK_DIR TABLE_DIR QOR
#   WORK_DIR: where the workspace copy and Bazel's output go (kept for reuse)
#   TABLE_DIR: the folder holding primer_first_run and demo; QOR: the product
set -euo pipefail
usage="usage: bazel_sharded.sh BAZEL SOURCE_DIR WORK_DIR TABLE_DIR QOR"
bazel=${1:?$usage}
src=${2:?$usage}
work=${3:?$usage}
tables=${4:?$usage}
qor=${5:?$usage}
ws=$work/bazel-workspace
mkdir -p "$work"
rm -rf "$ws"
cp -r "$src/bazel/workspace" "$ws"
cd "$ws"

# The output root stays in WORK_DIR so that later runs reuse it.
stubs=$src/bazel/stubs
"$bazel" --output_user_root="$work/bazel-root" --batch test \
  --override_repository=remote_coverage_tools="$stubs/coverage_tools" \
  --override_repository=rules_cc="$stubs/rules_cc" \
  --override_repository=rules_java="$stubs/rules_java" \
  --spawn_strategy=standalone --test_output=errors --noshow_progress \
  --test_env=TABLE_DIR="$tables" --test_env=BUILD_BIN_EXE_qor="$qor" \
  //:primer_suite //:demo_table

# check_shards TARGET SHARDS EXE [ARG ...]: the tests the shards' logs report
# are the ones a listing with the same arguments selects, each once.
check_shards() {
  local target=$1 shards=$2
  shift 2
  local ran listed
  ran=$(for ((i = 1; i <= shards; i++)); do
    sed -n 's/^test \([^ ]*\) \.\.\. \(ok\|FAILED\|ignored\).*/\1/p' \
      "bazel-testlogs/$target/shard_${i}_of_${shards}/test.log"
  done | sort)
  listed=$("$tables/$1" --list "${@:2}" | sed -n 's/^\(.*\): \(test\|benchmark\)$/\1/p' | sort)
  if [ -n "$(uniq -d <<<"$ran")" ]; then
    echo "bazel_sharded: $target ran tests in more than one shard:" $(uniq -d <<<"$ran") >&2
    exit 1
  fi
  if [ "$ran" != "$listed" ]; then
    echo "bazel_sharded: $target's shards ran other tests than it selects:" >&2
    diff <(echo "$listed") <(echo "$ran") >&2 || true
    exit 1
  fi
  echo "$target: $(wc -l <<<"$ran") tests over $shards shards, each once"
}

check_shards primer_suite 3 primer_first_run
check_shards demo_table 4 demo --skip non_text --skip not_raised --skip text_differs \
  --skip fails_ --skip prints_and_fails --skip returns_failure --skip throws_ --skip slow_test
