#!/usr/bin/env bash
# Checks a JUnit report the way build servers read it: the document is well
# formed (xmllint) and validates against the JUnit schema where there is one,
# a JUnit consumer from npm (junit2json, installed by scripts/setup.d/machine.sh)
# reads it, and a second one from Debian (python3-junitparser) reads the same.
# Prints what junit2json saw as one JSON object, so a caller can compare it:
#   {"tests":N,"failures":N,"skipped":N,"testcases":[{"classname":..,"name":..,
#    "time":..,"failure":{"type":..,"message":..}|null,"system_out":"..."|null}]}
# (with --whole, a failure holds its "text" too, and each case says
# "skipped":{"message":..}|null)
# and fails when junitparser saw anything else.
# Usage: check_junit.sh [--whole] FILE
#   --whole  the document lists every test (the XML_OUTPUT_FILE layout): the
#            counts must be those of its testcase, failure and skipped
#            elements, as junitparser counts them
#        check_junit.sh --schema   prints the schema's path, or says that
#                                  validation is skipped and exits with 77
# SCHEMA names the schema; by default it is shared/junit/junit-10.xsd beside
# the checkout, when it is there. TOOLS overrides the folder holding
# node_modules.
set -euo pipefail
whole=false
if [ "${1:-}" = --whole ]; then
  whole=true
  shift
fi
file=${1:?usage: check_junit.sh [--whole] FILE | --schema}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

if [ -z "${SCHEMA:-}" ]; then
  candidates=("$root/../shared/junit/junit-10.xsd")
  # A worktree sits elsewhere than its main checkout; the common git folder
  # always belongs to the main checkout.
  if common=$(cd "$root" && git rev-parse --git-common-dir 2>/dev/null); then
    candidates+=("$(cd "$root" && cd "$common/.." && pwd)/../shared/junit/junit-10.xsd")
  fi
  for candidate in "${candidates[@]}"; do
    if [ -f "$candidate" ]; then
      SCHEMA=$candidate
      break
    fi
  done
fi
if [ "$file" = --schema ]; then
  if [ -n "${SCHEMA:-}" ]; then
    echo "check_junit: JUnit reports validate against $SCHEMA"
    exit 0
  fi
  echo "check_junit: no JUnit schema (set SCHEMA, or put shared/junit/junit-10.xsd beside the checkout): reports are checked without schema validation"
  exit 77
fi
if [ -n "${SCHEMA:-}" ]; then
  if [ ! -f "$SCHEMA" ]; then
    echo "check_junit: schema $SCHEMA not found" >&2
    exit 1
  fi
  schema_args=(--schema "$SCHEMA")
else
  schema_args=()
fi
if ! lint=$(xmllint --noout "${schema_args[@]}" "$file" 2>&1); then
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
view=$(node --input-type=module - "$module" "$file" "$whole" <<'JS'
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [modulePath, file, whole] = process.argv.slice(2);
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
    failure: c.failure ? {
      type: c.failure[0].type,
      message: c.failure[0].message ?? null,
      ...(whole === 'true' ? { text: c.failure[0].inner ?? null } : {}),
    } : null,
    ...(whole === 'true' ? { skipped: c.skipped ? { message: c.skipped[0].message ?? null } : null } : {}),
    system_out: text(c['system-out']),
  })),
}));
JS
)
echo "$view"

# The second consumer reads the report itself and must see what the first saw.
# Debian's own interpreter, which has the package.
/usr/bin/python3 - "$file" "$view" "$whole" <<'PY'
import json, sys
from junitparser import Failure, JUnitXml, Skipped, TestSuite

# An XML parser reads a carriage return in the document as a line feed, as
# the standard asks (the writer leaves carriage returns as they are, and
# writes each line feed as a character reference); junit2json keeps it.
# Texts are compared with carriage returns read as line feeds.
def text(value):
    if isinstance(value, str):
        return value.replace("\r", "\n")
    if isinstance(value, dict):
        return {k: text(v) for k, v in value.items()}
    return value

file, view, whole = sys.argv[1], json.loads(sys.argv[2]), sys.argv[3] == "true"
doc = JUnitXml.fromfile(file)
suites = [doc] if isinstance(doc, TestSuite) else list(doc)
if len(suites) != 1:
    sys.exit(f"check_junit: junitparser found {len(suites)} testsuites")
suite = suites[0]
cases = list(suite)
seen = {
    "tests": suite.tests,
    "failures": suite.failures,
    "skipped": suite.skipped,
    "failed cases": sum(any(isinstance(r, Failure) for r in c.result) for c in cases),
    "testcases": [],
}
for c in cases:
    failure = next((r for r in c.result if isinstance(r, Failure)), None)
    skipped = next((r for r in c.result if isinstance(r, Skipped)), None)
    case = {
        "classname": c.classname,
        "name": c.name,
        "time": c.time,
        "failure": None if failure is None else {"type": failure.type, "message": failure.message},
        "system_out": c.system_out,
    }
    if whole:
        if failure is not None:
            case["failure"]["text"] = failure.text
        case["skipped"] = None if skipped is None else {"message": skipped.message}
    seen["testcases"].append(text(case))
expected = {
    "tests": view["tests"],
    "failures": view["failures"],
    "skipped": view["skipped"],
    "failed cases": view["failures"],
    "testcases": [text(dict(c, time=float(c["time"]))) for c in view["testcases"]],
}
if whole:
    elements = {
        "tests": len(cases),
        "failures": seen["failed cases"],
        "skipped": sum(any(isinstance(r, Skipped) for r in c.result) for c in cases),
    }
    attributes = {k: seen[k] for k in elements}
    if elements != attributes:
        sys.exit(f"check_junit: the counts {attributes} are not those of the elements {elements}")
if seen != expected:
    print("check_junit: junitparser read the report otherwise than junit2json:", file=sys.stderr)
    print("  junit2json:  " + json.dumps(expected, sort_keys=True), file=sys.stderr)
    print("  junitparser: " + json.dumps(seen, sort_keys=True), file=sys.stderr)
    sys.exit(1)
PY
