#!/usr/bin/env bash
# Builds the runner library the ways other projects take it in, and the
# example project of examples/consumer with it, then runs the example's tests
# through ctest (each test found by runner_discover_tests) or directly:
#   add_subdirectory   GCC, Release, warnings as errors
#   FetchContent       Clang 16, Release, warnings as errors, without libdw,
#                      from a clone of this checkout's HEAD (file://, no network)
#   find_package       after `cmake --install` of a default build to a temp prefix
#   pkg-config         the same installed files, one compiler command
# Prints each test executable's size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
example=$root/examples/consumer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
expected='temperature_tests.reads_either_unit
temperature_tests.rejects_what_is_not_a_reading
temperature_tests.scales_meet_at_minus_forty
temperature_tests.water_boils_at_212_fahrenheit'

# check ROUTE BUILD_DIR: every test is registered with ctest by name, and passes.
check() {
  local route=$1 dir=$2 listed
  listed=$(ctest --test-dir "$dir" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
  if [ "$listed" != "$expected" ]; then
    echo "consumers: $route: ctest lists" >&2
    echo "$listed" >&2
    exit 1
  fi
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
  echo "consumers: $route: test executable $(stat -c %s "$dir/temperature_tests") bytes"
}

# consume ROUTE BUILD_DIR CMAKE_ARGS...: configures, builds and checks the example.
consume() {
  local route=$1 dir=$2
  shift 2
  echo "=== consumers: $route"
  cmake -S "$example" -B "$dir" -G Ninja -DPRIMER_ROUTE="$route" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  check "$route" "$dir"
}

consume subdirectory "$work/subdirectory" -DPRIMER_SOURCE="$root" \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DPRIMER_WERROR=ON

consume fetchcontent "$work/fetchcontent" -DPRIMER_SOURCE="file://$root" \
  -DPRIMER_TAG="$(git -C "$root" rev-parse HEAD)" \
  -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Release -DPRIMER_WERROR=ON -DPRIMER_LIBDW=OFF

echo "=== consumers: install"
prefix=$work/prefix
cmake -S "$root" -B "$work/runner" -G Ninja -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/runner" -j "$jobs" --target runner platform
cmake --install "$work/runner" --prefix "$prefix" >/dev/null
consume package "$work/package" -DCMAKE_PREFIX_PATH="$prefix"

echo "=== consumers: pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# shellcheck disable=SC2046 # the flags are words
c++ -std=c++20 -I"$example" "$example/temperature.cc" "$example/temperature_test.cc" \
  $(pkg-config --cflags --libs primer-runner) -o "$work/pkgconfig_tests"
listed=$("$work/pkgconfig_tests" --list | sed -n 's/: test$//p' | sed 's/^/temperature_tests./' | sort)
if [ "$listed" != "$expected" ]; then
  echo "consumers: pkg-config: the executable lists" >&2
  echo "$listed" >&2
  exit 1
fi
"$work/pkgconfig_tests"
echo "consumers: pkg-config: test executable $(stat -c %s "$work/pkgconfig_tests") bytes"
