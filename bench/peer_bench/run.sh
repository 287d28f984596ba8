#!/usr/bin/env bash
# Installs the peers (scripts/packages/peer_bench.txt), builds the peer
# bench's tables in the default build and runs it, passing its arguments on:
#   bash bench/peer_bench/run.sh [--short] [--rounds N] [--only trivial,print]
# Pin it to processors with taskset in front, e.g.
#   taskset -c 0,1 bash bench/peer_bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/setup.sh peer_bench
cmake --preset default >/dev/null
cmake --build --preset default --target peer_bench_tables -j 4 >/dev/null
exec build/peer_bench "$@"
