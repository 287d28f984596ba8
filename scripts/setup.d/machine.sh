#!/usr/bin/env bash
# Installs the JUnit consumer that e2e/check_junit.sh reads reports with, into
# build-tools/node_modules (ignored by git). Does nothing when the pinned
# version is already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix="$root/build-tools"
package=junit2json
version=4.0.0

if ! command -v npm >/dev/null; then
  echo "setup: npm not found; install Node.js with npm to check JUnit reports" >&2
  exit 1
fi
installed=$(node -p "require('$prefix/node_modules/$package/package.json').version" 2>/dev/null || true)
if [ "$installed" = "$version" ]; then
  exit 0
fi
echo "setup: installing $package@$version into build-tools/"
mkdir -p "$prefix"
npm install --prefix "$prefix" --no-save --no-audit --no-fund --loglevel=error \
  "$package@$version" >/dev/null
