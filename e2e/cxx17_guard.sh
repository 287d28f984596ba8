#!/usr/bin/env bash
# cxx17_guard.sh ROOT DIR...: each header a user can include (every *.h under
# ROOT/DIR but those of the tests and testing/), compiled on its own as C++17,
# ends at the guard with its one sentence and the missing include that stops
# the compilation, and with no other error. Run on the source tree (ctest)
# and on an installed prefix (scripts/test-consumers.sh).
set -euo pipefail
root=$1
shift
cxx=${CXX:-c++}
sentence="The primer runner's headers need C++20 or later: compile with -std=c++20."
headers=$(cd "$root" && find "$@" -name '*.h' -not -name '*_test*' -not -path '*/testing/*' | sort)
if [ -z "$headers" ]; then
  echo "cxx17_guard: no headers under $root ($*)" >&2
  exit 1
fi
for header in $headers; do
  if out=$(echo "#include <$header>" | "$cxx" -std=c++17 -fsyntax-only -I"$root" -x c++ - 2>&1); then
    echo "cxx17_guard: $header compiles as C++17" >&2
    exit 1
  fi
  errors=$(grep -c 'error:' <<<"$out" || true)
  if [ "$errors" != 2 ] || ! grep -qF "error: #error \"$sentence\"" <<<"$out"; then
    echo "cxx17_guard: $header does not stop at the guard" \
      "(its first include is to be \"platform/requires_cxx20.h\"):" >&2
    echo "$out" | head -20 >&2
    exit 1
  fi
done
echo "cxx17_guard: $(wc -w <<<"$headers") headers stop at the guard"
