#!/usr/bin/env bash
# Checks that every C++ file in git follows .clang-format, without changing
# any: clang-format's dry run, with each drift reported as an error (file,
# line and the lines it would change). Exits 1 when a file drifts.
#
#   scripts/check-format.sh            every tracked .h, .cc and .inc file
#   scripts/check-format.sh FILE...    only these files
#
# CLANG_FORMAT names the program (default: clang-format, Debian's package of
# that name).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || { echo "check-format: $clang_format not found" >&2; exit 2; }

if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.h' '*.cc' '*.inc')
fi
((${#files[@]})) || exit 0
if ! "$clang_format" --dry-run -Werror --style=file "${files[@]}"; then
  echo "check-format: files above drift from .clang-format; run $clang_format -i on them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
