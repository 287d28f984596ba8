#!/usr/bin/env bash
# Builds primer_first_run and the reference qor that the project ships as a
# test fixture, and runs the one against the other. It installs and builds
# only what that takes; scripts/test.sh builds everything. Extra arguments go
# to primer_first_run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh suite
cmake --preset suite >/dev/null
cmake --build --preset suite -j "$(nproc)"
BUILD_BIN_EXE_qor="$PWD/build/qor" exec ./build/primer_first_run "$@"
