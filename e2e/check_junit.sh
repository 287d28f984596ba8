#!/usr/bin/env bash
# Checks a JUnit report the way build servers read it: the document validates
# against the JUnit schema (xmllint), and a JUnit consumer from npm
# (junit2json, installed by scripts/setup.d/machine.sh) reads it. Prints what
# the consumer saw as one JSON object, so a caller can compare it:
#   {"tests":N,"failures":N,"skipped":N,"testcases":[{"classname":..,"name":..,
#    "time":..,"failure":{"type":..,"message":..}|null,"system_out":"..."|null}]}
# Usage: check_junit.sh FILE
# SCHEMA overrides the schema path; by default it is shared/junit/junit-10.xsd
# beside the main checkout. TOOLS overrides the folder holding node_modules.
set -euo pipefail
file=${1:?usage: check_junit.sh FILE}
here=$(cd "$(dirname "$0")" && pwd)
root=$(git -C "$here" rev-parse --show-toplevel)

if [ -z "${SCHEMA:-}" ]; then
  # Worktrees sit elsewhere than the main checkout; the common git folder
  # always belongs to the main checkout.
  common=$(cd "$root" && cd "$(git rev-parse --git-common-dir)/.." && pwd)
  for candidate in "$root/../shared/junit/junit-10.xsd" "$common/../shared/junit/junit-10.xsd"; do
    if [ -f "$candidate" ]; then
      SCHEMA=$candidate
      break
    fi
  done
fi
if [ ! -f "${SCHEMA:-}" ]; then
  echo "check_junit: JUnit schema not found; set SCHEMA" >&2
  exit 1
fi
if ! lint=$(xmllint --noout --schema "$SCHEMA" "$file" 2>&1); then
  echo "check_junit: $file does not validate:" >&2
  echo "$lint" >&2
  exit 1
fi

tools=${TOOLS:-$root/build-tools}
module="$tools/node_modules/junit2json/dist/esm/index.js"
if [ ! -f "$module" ]; then
  echo "check_junit: $module missing; run scripts/setup.d/machine.sh" >&2
  exit 1
fi
node --input-type=module - "$module" "$file" <<'JS'
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [modulePath, file] = process.argv.slice(2);
const { parse } = await import(pathToFileURL(modulePath).href);
// Keep every attribute a string: the default number parsing would turn a
// test named "0001" into 1.
const doc = await parse(readFileSync(file, 'utf8'), {});
const suites = doc.testsuite ?? [];
if (suites.length !== 1) throw new Error(`expected one testsuite, found ${suites.length}`);
const suite = suites[0];
const text = (list) => (list === undefined ? null : list.join(''));
console.log(JSON.stringify({
  tests: Number(suite.tests),
  failures: Number(suite.failures),
  skipped: Number(suite.skipped),
  testcases: (suite.testcase ?? []).map((c) => ({
    classname: c.classname,
    name: c.name,
    time: c.time,
    failure: c.failure ? { type: c.failure[0].type, message: c.failure[0].message ?? null } : null,
    system_out: text(c['system-out']),
  })),
}));
JS
