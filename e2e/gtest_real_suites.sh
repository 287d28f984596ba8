#!/usr/bin/env bash
# Builds a real GoogleTest suite twice, against Debian's GoogleTest and with
# the runner's drop-in folder standing in for it, and compares the outcome
# of every test (e2e/gtest_parity.py): GoogleTest's samples, or leveldb's
# leveldb_tests from the shared folder beside the checkout.
#
#   gtest_real_suites.sh samples|leveldb SOURCE_DIR BUILD_DIR WORK_DIR
#
# Exits 77 (skipped) where Debian's GoogleTest sources or the shared suite
# are missing. Everything it makes stays in WORK_DIR.
set -euo pipefail
suite=$1 source_dir=$2 build_dir=$3 work=$4
googletest=/usr/src/googletest
if [[ ! -f $googletest/CMakeLists.txt ]]; then
  echo "skipped: Debian's GoogleTest sources are not in $googletest"
  exit 77
fi
tarball=""
if [[ $suite == leveldb ]]; then
  tarball=$(ls "$source_dir"/../shared/real-suites/leveldb-*.tar.gz 2>/dev/null | head -n 1 || true)
  if [[ -z $tarball ]]; then
    echo "skipped: no leveldb in ../shared/real-suites beside the checkout"
    exit 77
  fi
fi
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))

rm -rf "$work"
mkdir -p "$work"
# The drop-in folder as the install lays it out.
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
dropin=$work/prefix/share/primer/googletest

build() {  # build NAME GOOGLETEST_FOLDER (empty: the installed GTest package)
  local name=$1 folder=$2
  case $suite in
    samples)
      cmake -S "$source_dir/e2e/gtest_samples" -B "$work/$name" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DGOOGLETEST_DIR="$folder" \
        -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/$name.log" 2>&1
      cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1
      ;;
    leveldb)
      mkdir -p "$work/$name"
      tar xzf "$tarball" -C "$work/$name" --strip-components=1
      rm -rf "$work/$name/third_party/googletest"
      cp -r "$folder" "$work/$name/third_party/googletest"
      cmake -S "$work/$name" -B "$work/$name/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_STANDARD=17 -DLEVELDB_BUILD_BENCHMARKS=OFF >"$work/$name.log" 2>&1
      cmake --build "$work/$name/build" -j "$jobs" --target leveldb_tests >>"$work/$name.log" 2>&1
      ;;
  esac
}
built=true
build gtest "$googletest" && build ours "$dropin" || built=false
# find_package(GTest) against the installed prefix, for the samples.
if [[ $built == true && $suite == samples ]]; then build package "" || built=false; fi
if [[ $built != true ]]; then
  tail -n 40 "$work"/*.log
  exit 1
fi

status=0
case $suite in
  samples)
    for exe in "$work"/gtest/sample*_unittest; do
      name=$(basename "$exe")
      for ours in ours package; do
        python3 "$source_dir/e2e/gtest_parity.py" --name "$name ($ours)" --gtest "$exe" \
          --ours "$work/$ours/$name" --scratch "$work/run-$ours-$name" || status=1
      done
    done
    ;;
  leveldb)
    python3 "$source_dir/e2e/gtest_parity.py" --name leveldb_tests \
      --gtest "$work/gtest/build/leveldb_tests" --ours "$work/ours/build/leveldb_tests" \
      --scratch "$work/run" || status=1
    ;;
esac
# What the suites made is large; keep only the logs of a failing run.
if [[ $status == 0 ]]; then rm -rf "$work"; fi
exit $status
