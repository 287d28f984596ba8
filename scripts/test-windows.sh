#!/usr/bin/env bash
# The Windows x64 build (mingw-w64), its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build-windows/wineprefix"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
fi
# One Wine server for the whole run: starting one per test is slow.
wineserver -p >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# Wine's own services start with the first Windows program and live as long
# as the server. Started here, they hold none of ctest's pipes open: a test
# listing whose output ctest reads would otherwise wait for their end.
wineboot >/dev/null 2>&1 </dev/null || true
ctest --preset windows -j "$(nproc)"
