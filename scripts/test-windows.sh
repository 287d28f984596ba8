#!/usr/bin/env bash
# The Windows x64 build (mingw-w64), its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build-windows/wineprefix"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
mkdir -p "$WINEPREFIX"
# One persistent Wine server for the whole run, started before any Windows
# program: "wineserver -p" is refused while a server that a program started
# is still there, and such a server comes and goes with the programs, so
# the tests would keep starting servers anew. One left from an earlier run
# is ended first.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# wineboot makes the prefix on first use. It also starts Wine's own
# services, which live as long as the server: started here, they hold none
# of ctest's pipes open (a test listing whose output ctest reads would
# otherwise wait for their end). It runs as the tests run Wine, without
# address-space randomisation (see cmake/mingw-w64.cmake).
setarch --addr-no-randomize wineboot --init >/dev/null 2>&1 </dev/null || true
ctest --preset windows -j "$(nproc)"
