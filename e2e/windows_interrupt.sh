#!/usr/bin/env bash
# A console Ctrl-C under Wine: ctrl_c.exe starts a run, waits, and sends
# CTRL_C_EVENT to the console (Wine delivers it only to programs that have a
# console, hence the pseudo-terminal from script(1)). The run must complete
# its report up to the summary line and end with the status of a console
# Ctrl-C, STATUS_CONTROL_C_EXIT.
# Usage: windows_interrupt.sh SUMMARY CTRL_C_EXE DELAY_MS PROGRAM_EXE [ARGS...] -- EMULATOR...
#   SUMMARY  the summary line's expected start, e.g. "test result: FAILED. 1 passed;"
# EXPECT_TOO, when set, is a text the output must hold as well.
set -euo pipefail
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
[[ $squashed == *"exitcode:0xC000013A"* ]] || fail "not ended as by a console Ctrl-C"
echo "windows_interrupt: the report is complete and the run ended as by Ctrl-C"
