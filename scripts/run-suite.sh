#!/usr/bin/env bash
# Builds everything and runs primer_first_run against the reference qor that
# the project ships as a test fixture. Extra arguments go to primer_first_run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
BUILD_BIN_EXE_qor="$PWD/build/qor" exec ./build/primer_first_run "$@"
