#!/usr/bin/env bash
# Builds the runner library the ways other projects take it in, and the
# example project of examples/consumer with it, then runs the example's tests
# through ctest (each test found by runner_discover_tests) or directly:
#   add_subdirectory   GCC, Release, warnings as errors
#   FetchContent       Clang 16, Release, warnings as errors, without libdw,
#                      from a clone of this checkout's HEAD (file://, no network)
#   find_package       after `cmake --install` of a library-only build
#                      (PRIMER_LIBRARY_ONLY) to a temp prefix; that build
#                      must build the three libraries alone and read no
#                      nlohmann-json
#   pkg-config         the same installed files, one compiler command; and
#                      every installed header, compiled as C++17, stops at
#                      once with the error that names C++20
#   meson              the example's meson.build over pkg-config: one `meson
#                      test` entry per test, and a stale list of names fails
#                      (skipped, and says so, where meson is not installed)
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

echo "=== consumers: library-only install"
prefix=$work/prefix
# Looking for the suite's nlohmann-json or GoogleTest would stop this
# configure; what the build read is checked as well, in ninja's record of
# each object's headers.
cmake -S "$root" -B "$work/runner" -G Ninja -DPRIMER_LIBRARY_ONLY=ON --no-warn-unused-cli \
  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build "$work/runner" -j "$jobs"
linked=$(ninja -C "$work/runner" -t targets all | sed -n 's/: [A-Z_]*_LINKER__.*//p' | sort)
if [ "$linked" != "$(printf '%s\n' platform/libprimer_platform.a \
  platform/libprimer_platform_backtrace.a runner/libprimer_runner.a)" ]; then
  echo "consumers: library-only: the build links more than the three libraries:" >&2
  echo "$linked" >&2
  exit 1
fi
deps=$(ninja -C "$work/runner" -t deps)
if [ -z "$deps" ] || grep -q nlohmann <<<"$deps"; then
  echo "consumers: library-only: the build read nlohmann-json (or ninja kept no record)" >&2
  exit 1
fi
echo "consumers: library-only: the three libraries alone, no nlohmann-json read"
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

echo "=== consumers: C++17"
# Each installed header on its own, as a C++17 user would include it.
bash "$root/e2e/cxx17_guard.sh" "$prefix/include/primer" platform runner

echo "=== consumers: meson"
if ! command -v meson >/dev/null; then
  echo "consumers: meson: skipped, meson is not installed (scripts/packages/consumers.txt)"
  exit 0
fi
meson setup "$work/meson" "$example" >/dev/null
meson test -C "$work/meson" --num-processes "$jobs" >/dev/null || {
  cat "$work/meson/meson-logs/testlog.txt" >&2
  exit 1
}
listed=$(meson test -C "$work/meson" --list 2>/dev/null | sed -n 's|^temperature:temperature_tests / |temperature_tests.|p' | sort)
if [ "$listed" != "$expected" ]; then
  echo "consumers: meson: meson test lists" >&2
  echo "$listed" >&2
  exit 1
fi
# The names file as the shipped script writes it is the example's own, and
# a copy of the example with a test missing from it fails the check.
python3 "$prefix/share/primer/runner_meson_tests.py" list "$work/meson/temperature_tests" "$work/names"
cmp "$work/names" "$example/temperature_tests.list"
cp -r "$example" "$work/stale"
sed -i '/^scales_meet_at_minus_forty$/d' "$work/stale/temperature_tests.list"
meson setup "$work/meson-stale" "$work/stale" >/dev/null
if out=$(meson test -C "$work/meson-stale" 'temperature_tests.list is current' 2>&1); then
  echo "consumers: meson: a stale list of names passed its check" >&2
  exit 1
fi
if ! grep -q 'temperature_tests.list: lacks scales_meet_at_minus_forty' \
  "$work/meson-stale/meson-logs/testlog.txt"; then
  echo "consumers: meson: the check of a stale list does not name the missing test:" >&2
  cat "$work/meson-stale/meson-logs/testlog.txt" >&2
  exit 1
fi
echo "consumers: meson: one meson test per test, and a stale list fails its check"
