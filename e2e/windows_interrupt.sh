#!/usr/bin/env bash
# A console Ctrl-C under Wine: ctrl_c.exe starts a run, waits, and sends
# CTRL_C_EVENT to the console (Wine delivers it only to programs that have a
# console, hence the pseudo-terminal from script(1)). The run must complete
# its report up to the summary line and end with the status of a console
# Ctrl-C, STATUS_CONTROL_C_EXIT.
# Usage: windows_interrupt.sh SUMMARY CTRL_C_EXE DELAY_MS PROGRAM_EXE [ARGS...] -- EMULATOR...
#   SUMMARY  the summary line's expected start, e.g. "test result: FAILED. 1 passed;"
# EXPECT_TOO, when set, is a text the output must hold as well; NEVER, one
# it must not hold (the program's standard error is not shown).
# XML_FAILED=TEST=MESSAGE, when set, gives the run an XML_OUTPUT_FILE in a
# scratch folder: after the run the document must be sound and whole
# (e2e/check_junit.sh --whole) and hold TEST as failed with MESSAGE.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
xml=
if [ -n "${XML_FAILED:-}" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  xml=$scratch/report.xml
  XML_OUTPUT_FILE=$(winepath -w "$xml" 2>/dev/null)
  export XML_OUTPUT_FILE
fi
summary=$1
shift
command=()
while [ "$1" != -- ]; do
  command+=("$1")
  shift
done
shift
line=$(printf '%q ' "$@" "${command[@]}")
out=$(script -qec "env -u TERM -u TERMINFO -u TERMINFO_DIRS -u MSYSCON $line" /dev/null </dev/null |
  sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r' || true)
fail() {
  echo "windows_interrupt: $1" >&2
  printf '%s\n' "$out" >&2
  exit 1
}
# Wine's console draws spaces as cursor moves and wraps long lines: compare
# without any white space.
squashed=$(tr -d ' \n' <<<"$out")
[[ $squashed == *"$(tr -d ' ' <<<"$summary")"* ]] || fail "no summary line starting \"$summary\""
if [ -n "${EXPECT_TOO:-}" ]; then
  [[ $squashed == *"$(tr -d ' ' <<<"$EXPECT_TOO")"* ]] || fail "no \"$EXPECT_TOO\""
fi
if [ -n "${NEVER:-}" ] && [[ $squashed == *"$(tr -d ' ' <<<"$NEVER")"* ]]; then
  fail "the report holds \"$NEVER\""
fi
[[ $squashed == *"exitcode:0xC000013A"* ]] || fail "not ended as by a console Ctrl-C"
if [ -n "$xml" ]; then
  view=$("$here/check_junit.sh" --whole "$xml") || fail "XML_OUTPUT_FILE is not sound: $(cat "$xml")"
  jq -e --arg t "${XML_FAILED%%=*}" --arg m "${XML_FAILED#*=}" \
    '(.testcases | map(select(.name == $t))[0].failure.message == $m)
     and .failures == (.testcases | map(select(.failure != null)) | length)
     and .skipped == (.testcases | map(select(.skipped != null)) | length)' <<<"$view" >/dev/null ||
    fail "XML_OUTPUT_FILE reads $view"
fi
echo "windows_interrupt: the report is complete and the run ended as by Ctrl-C"
