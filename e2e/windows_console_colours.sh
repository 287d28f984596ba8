#!/usr/bin/env bash
# The report's console colours under Wine: with standard output on a
# pseudo-terminal, Wine gives the program a console, whose text attributes it
# draws with escape sequences. With TERM unset there is no terminfo entry, so
# every colour comes from the console sink (SetConsoleTextAttribute): green
# "ok", red "FAILED", then the default colours back. With --color never the
# words come without any colour.
# Usage: windows_console_colours.sh <demo.exe> <emulator command...>
set -euo pipefail
demo=$1
shift
emulator=$(printf '%q ' "$@")
run() {
  script -qec "env -u TERM -u TERMINFO -u TERMINFO_DIRS -u MSYSCON \
    $emulator $(printf '%q' "$demo") --test-threads 1 --exact addition_works prints_and_fails $*" /dev/null </dev/null || true
}
esc=$'\033'
coloured=$(run)
plain=$(run --color never)
fail() { echo "$1"; printf '%s' "$2" | od -c | head -30; exit 1; }
[[ $coloured == *"${esc}[32mok"* ]] || fail "no green ok on the console" "$coloured"
[[ $coloured == *"${esc}[31mFAILED"* ]] || fail "no red FAILED on the console" "$coloured"
[[ $coloured == *"${esc}[m"* ]] || fail "colours never reset" "$coloured"
[[ $plain != *"${esc}[3"[12]m* ]] || fail "colour despite --color never" "$plain"
[[ $plain == *"test addition_works ..."* && $plain == *"ok"* ]] || fail "report missing" "$plain"
echo "console colours: ok"
