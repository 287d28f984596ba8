#!/usr/bin/env bash
# Installs the JUnit consumers that the e2e checks read reports with, into
# build-tools/node_modules (ignored by git): junit2json (e2e/check_junit.sh)
# and xunit-viewer, whose rendering headless Chromium shows
# (e2e/xunit_viewer_case.sh). Does nothing when the pinned versions are
# already there. Both go in one install: npm drops what a later --no-save
# install does not name.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix="$root/build-tools"
packages=(junit2json@4.0.0 xunit-viewer@10.6.1)

if ! command -v npm >/dev/null; then
  echo "setup: npm not found; install Node.js with npm to check JUnit reports" >&2
  exit 1
fi
missing=false
for spec in "${packages[@]}"; do
  name=${spec%@*}
  version=${spec##*@}
  installed=$(node -p "require('$prefix/node_modules/$name/package.json').version" 2>/dev/null || true)
  [ "$installed" = "$version" ] || missing=true
done
$missing || exit 0
echo "setup: installing ${packages[*]} into build-tools/"
mkdir -p "$prefix"
npm install --prefix "$prefix" --no-save --no-audit --no-fund --loglevel=error \
  "${packages[@]}" >/dev/null
