#!/usr/bin/env bash
# Checks a JSON-lines report: every line is exactly one JSON object in
# well-formed UTF-8, and the file ends with a line break. Prints the objects
# as compact JSON, one a line, so a caller can compare what a parser read.
# Usage: check_json_lines.sh FILE   (exit status 0 when the report is sound)
set -euo pipefail
file=${1:?usage: check_json_lines.sh FILE}

if [ -s "$file" ] && [ "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')" != "0a" ]; then
  echo "check_json_lines: $file does not end with a line break" >&2
  exit 1
fi
if bad=$(LC_ALL=C.UTF-8 grep -naxv '.*' "$file"); then
  echo "check_json_lines: ill-formed UTF-8 on line ${bad%%:*}" >&2
  exit 1
fi
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
jq -c -R 'fromjson | if type == "object" then . else error("not an object: \(.)") end' \
  "$file" 2>"$errors" || status=$?
if [ "$status" -ne 0 ] || [ -s "$errors" ]; then
  echo "check_json_lines: $file:" >&2
  cat "$errors" >&2
  exit 1
fi
