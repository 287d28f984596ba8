#!/usr/bin/env bash
# Runs crash_table (fixtures/crash_table) to one kind of ending and checks that
# the report survived it: the exit status, the report complete and readable in
# its format (jq for JSON, xmllint with the schema and junit2json for JUnit,
# the summary line for the console), every test's result with the message its
# ending fixes, the output of g_prints in its captured output, and nothing
# left behind (no process of the run alive, the private TMPDIR empty).
#
# Usage: crash_matrix_case.sh EXE MODE FORMAT ENDING [EMULATOR ...]
#   MODE     thread (the default runner) or process (TEST_RUNNER_ISOLATION=process)
#   FORMAT   pretty, terse, json, junit, or xmlfile (pretty, with the JUnit
#            document in XML_OUTPUT_FILE as well)
#   ENDING   normal: a passing, a printing and a failing test;
#            segv, abort, fpe, thread_throw: in thread mode, that crashing
#            test beside a_passes and g_prints on two workers; crashes: in
#            process mode, the whole table but f_hangs; kill: in process mode,
#            f_hangs under TEST_RUNNER_KILL_AFTER=1 beside a_passes and
#            g_prints; sigint, sigterm: the signal to the runner while
#            f_hangs runs (POSIX only)
#   EMULATOR runs a Windows EXE (Wine): the Windows messages and statuses
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/nothing_left.sh"
. "$here/ending.sh"
exe=${1:?usage: crash_matrix_case.sh EXE MODE FORMAT ENDING [EMULATOR ...]}
mode=${2:?missing MODE}
format=${3:?missing FORMAT}
ending=${4:?missing ENDING}
shift 4
emulator=("$@")
windows=false
[ ${#emulator[@]} -gt 0 ] && windows=true

fail() {
  echo "crash_matrix_case: $mode $format $ending: $*" >&2
  exit 1
}

# What each crashing test dies of: POSIX signal, its description, and the
# Windows exception code with its description ("" where Windows reads it
# as the POSIX abort).
crash_test() {
  case $1 in
    segv) echo "b_segfaults SEGV segmentation_fault 0xC0000005 access_violation" ;;
    abort) echo "c_aborts ABRT abort - -" ;;
    fpe) echo "d_divides_by_zero FPE arithmetic_error 0xC0000094 integer_division_by_zero" ;;
    thread_throw) echo "e_thread_throws ABRT abort - -" ;;
    *) fail "unknown crash $1" ;;
  esac
}

# crash_message MODE CRASH: the last line of the crashed test's failure text.
crash_message() {
  local test signal what code name
  read -r test signal what code name <<<"$(crash_test "$2")"
  local cause
  if $windows && [ "$code" != - ]; then
    cause="exception $code (${name//_/ })"
    [ "$1" = thread ] && echo "the test process crashed with $cause while this test ran" ||
      echo "the test's process ended with $cause"
  else
    cause="SIG$signal (${what//_/ })"
    [ "$1" = thread ] && echo "the test process crashed with $cause while this test ran" ||
      echo "the test's process ended by $cause"
  fi
}

# crash_status CRASH: the exit status of a run that a crash in process ends:
# death by the signal; on Windows the exception code (which Wine hands on
# as its low byte), or 3 for abort.
crash_status() {
  local test signal what code name
  read -r test signal what code name <<<"$(crash_test "$1")"
  if ! $windows; then
    echo $((128 + $(kill -l "$signal")))
  elif [ "$code" = - ]; then
    echo 3
  else
    echo $((code & 0xFF))
  fi
}

# The expectations: one rule a line, "NAME RULE [TEXT]".
#   ok              the test passed
#   failed_last T   the test failed with the message T: the format's own
#                   field for it, or the last line of its text (where the
#                   console shows a message, "note: T")
#   failed_has T    the test failed and T is one line of its text
#   maybe_ok        passed, or has no result (an interrupt may come first)
#   maybe_crashed T passed, has no result, or failed with T as last line
#                   (a test that may have been in flight at a crash), or
#                   with T's cause and "after this test finished, before its
#                   result was reported" (it had finished, and its result
#                   was still on its way to the report)
#   maybe_cut       has no result, or failed (in flight at an interrupt)
#   captured T      when the test passed, T is one line of its text
rules=()
expected_status=101
summary=""   # "PASSED FAILED" where the tally is fixed
tests=()
settings=()
threads=2
printed=("g_prints: std::cout")
if [ "$mode" = process ]; then
  settings+=(TEST_RUNNER_ISOLATION=process)
  printed+=("g_prints: printf" "g_prints: raw write to descriptor 1"
            "g_prints: raw write to descriptor 2")
elif [ "$mode" != thread ]; then
  fail "unknown mode $mode"
fi
assertion="assertion \`left == right\` failed"
case $mode/$ending in
  */normal)
    tests=(a_passes g_prints h_fails)
    rules=("a_passes ok" "g_prints ok" "h_fails failed_has $assertion")
    summary="2 1"
    ;;
  thread/segv | thread/abort | thread/fpe | thread/thread_throw)
    read -r crasher _ <<<"$(crash_test "$ending")"
    message=$(crash_message thread "$ending")
    tests=(a_passes g_prints "$crasher")
    rules=("a_passes maybe_crashed $message" "g_prints maybe_crashed $message"
           "$crasher failed_last $message")
    expected_status=$(crash_status "$ending")
    ;;
  process/crashes)
    tests=(--skip f_hangs)
    rules=("a_passes ok" "g_prints ok" "h_fails failed_has $assertion")
    for crash in segv abort fpe thread_throw; do
      read -r crasher _ <<<"$(crash_test "$crash")"
      rules+=("$crasher failed_last $(crash_message process "$crash")")
    done
    summary="2 5"
    ;;
  process/kill)
    tests=(a_passes f_hangs g_prints)
    settings+=(TEST_RUNNER_KILL_AFTER=1)
    rules=("a_passes ok" "g_prints ok"
           "f_hangs failed_last the test ran longer than TEST_RUNNER_KILL_AFTER (1s) and was killed")
    summary="2 1"
    ;;
  */sigint | */sigterm)
    $windows && fail "no POSIX signals for a Windows program"
    signal=${ending#sig}
    signal=${signal^^}
    tests=(a_passes f_hangs g_prints)
    rules=("a_passes maybe_ok" "g_prints maybe_ok" "f_hangs maybe_cut")
    expected_status=$((128 + $(kill -l "$signal")))
    ;;
  *) fail "no such ending in this mode" ;;
esac
for line in "${printed[@]}"; do
  rules+=("g_prints captured $line")
done
[ "${tests[0]}" = --skip ] || tests=(--exact "${tests[@]}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
args=(--test-threads "$threads" --show-output)
console_format=$format
case $format in
  pretty) ;;
  terse) args+=(--format terse) ;;
  json | junit) args+=(-X unstable --format "$format") ;;
  xmlfile)
    console_format=pretty
    xml=$work/report.xml
    $windows && xml=$(winepath -w "$xml" 2>/dev/null)
    settings+=("XML_OUTPUT_FILE=$xml")
    ;;
  *) fail "unknown format $format" ;;
esac

# The run, in a process group of its own (job control), with none of the
# caller's runner settings.
for name in $(compgen -e); do
  case $name in TEST_RUNNER_* | XML_OUTPUT_FILE | TEST_SHARD_* | TEST_TOTAL_SHARDS) unset "$name" ;; esac
done
# Wine keeps its server's socket in TMPDIR (a TMPDIR of the run's own would
# start a server of its own) and gives Windows programs a temporary folder of
# the prefix: there, a marker in the environment finds the run's processes.
if $windows; then
  settings+=("CRASH_MATRIX_RUN=$work/tmp")
else
  settings+=("TMPDIR=$work/tmp")
fi
# A sanitizer build would take the fatal signals for its own report; the
# runner's handling of them is what is checked here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
set -m
env TEST_RUNNER_UNSTABLE=1 "${settings[@]}" \
  "${emulator[@]}" "$exe" "${args[@]}" "${tests[@]}" >"$work/report" 2>"$work/err" &
pid=$!
set +m

if [ -n "${signal:-}" ]; then
  # Mid-run: the quick tests are reported (in the formats that show results
  # as they come; two seconds in the others) and f_hangs sleeps.
  case $console_format in
    pretty) marker='^test g_prints \.\.\. ok' ;;
    json) marker='"name": "g_prints", "event": "ok"' ;;
    *) marker= ;;
  esac
  if [ -n "$marker" ]; then
    for _ in $(seq 100); do
      grep -qs "$marker" "$work/report" && break
      sleep 0.1
    done
  fi
  sleep 1
  [ -n "$marker" ] || sleep 1
  send_signal "$signal" "$pid" runner
fi
await_end "$pid" 60 "${signal:+SIG}${signal:-the start}"
status=0
wait "$pid" || status=$?

# In thread mode, what a test writes past the runner's streams goes straight
# to the process's own output: g_prints' printf and raw writes are taken out
# of the report before it is read; process mode must capture them all. A
# machine format keeps standard output to itself, so there they are on
# standard error and the document is read as it came (a crash ending too).
if [ "$mode" = thread ]; then
  case $console_format in
    json | junit) perl -0pi -e 's/g_prints: printf\n//; s/g_prints: raw write to descriptor 1\n//' "$work/err" ;;
    *) perl -0pi -e 's/g_prints: printf\n//; s/g_prints: raw write to descriptor 1\n//' "$work/report" ;;
  esac
  perl -0pi -e 's/g_prints: raw write to descriptor 2\n//' "$work/err"
fi

# Wine's own word on an exception nothing handled (in process mode, the
# child's crash), written to the Unix standard error that every Wine process
# shares, is none of the runner's.
if $windows; then
  perl -ni -e 'print unless /^wine: Unhandled .*, starting debugger\.\.\.$/' "$work/err"
fi

[ "$status" -eq "$expected_status" ] || {
  cat "$work/err" >&2
  fail "exit status $status, expected $expected_status"
}
case $ending in
  segv | abort | fpe | thread_throw)
    grep -qxF "$(crash_message thread "$ending")" "$work/err" ||
      { cat "$work/err" >&2; fail "the crash notice on standard error lacks the message"; }
    ;;
  *)
    [ ! -s "$work/err" ] || { cat "$work/err" >&2; fail "standard error is not empty"; }
    ;;
esac

# check_view VIEW WHAT: the rules and the tally hold in the view of one report.
check_view() {
  local view=$1 what=$2 rule name kind text outcome
  for rule in "${rules[@]}"; do
    read -r name kind text <<<"$rule"
    outcome=$(jq -r --arg n "$name" '.tests[$n].outcome // "absent"' "$view")
    local lines last message
    lines=$(jq -r --arg n "$name" '.tests[$n].text // ""' "$view")
    last=$(grep -v '^$' <<<"$lines" | tail -n 1 || true)
    message=$(jq -r --arg n "$name" '.tests[$n].message // ""' "$view")
    [ -n "$message" ] || message=${last#note: }
    local sound=true
    case $kind in
      ok) [ "$outcome" = ok ] || sound=false ;;
      failed_last) [ "$outcome" = failed ] && [ "$message" = "$text" ] || sound=false ;;
      failed_has) [ "$outcome" = failed ] && grep -qxF "$text" <<<"$lines" || sound=false ;;
      maybe_ok) [ "$outcome" != failed ] || sound=false ;;
      maybe_crashed)
        [ "$outcome" != failed ] || [ "$message" = "$text" ] ||
          [ "$message" = "${text% while this test ran} after this test finished, before its result was reported" ] ||
          sound=false
        ;;
      maybe_cut) [ "$outcome" != ok ] || sound=false ;;
      captured) [ "$outcome" != ok ] || grep -qxF "$text" <<<"$lines" || sound=false ;;
      *) fail "unknown rule $kind" ;;
    esac
    $sound || fail "$what: $name is $outcome with message \"$message\" and text:
$lines
expected: $kind $text"
  done
  local names
  names=$(printf '%s\n' "${rules[@]}" | cut -d' ' -f1 | sort -u | jq -R . | jq -s .)
  jq -e --argjson names "$names" '.tests | keys - $names | length == 0' "$view" >/dev/null ||
    fail "$what: results of tests not run: $(jq -c '.tests | keys' "$view")"
  jq -e '.summary != null' "$view" >/dev/null || fail "$what: no final tally"
  jq -e '(.summary.passed == null or
          ([.tests[] | select(.outcome == "ok")] | length) == .summary.passed) and
         ([.tests[] | select(.outcome == "failed")] | length) == .summary.failed' "$view" \
    >/dev/null || fail "$what: the tally $(jq -c .summary "$view") differs from the results listed"
  if [ -n "$summary" ]; then
    read -r passed failed <<<"$summary"
    jq -e ".summary.failed == $failed and (.summary.passed == null or .summary.passed == $passed)" \
      "$view" >/dev/null ||
      fail "$what: tally $(jq -c .summary "$view"), expected $passed passed, $failed failed"
  fi
}

# check_junit_file FILE WHAT: the document validates and reads right.
# check_junit_file FILE WHAT [--whole]
check_junit_file() {
  "$here/check_junit.sh" ${3:-} "$1" >"$work/junit-view" ||
    { cat "$1" >&2; fail "$2: the JUnit document does not read right"; }
  "$here/report_view.py" junit-view "$work/junit-view" >"$work/view-$2"
  check_view "$work/view-$2" "$2"
}

case $console_format in
  pretty | terse)
    last=$(grep -v '^$' "$work/report" | tail -n 1 || true)
    [[ $last == "test result: "* ]] || fail "the report ends with: $last"
    "$here/report_view.py" "$console_format" "$work/report" >"$work/view" ||
      { cat "$work/report" >&2; fail "the report does not read"; }
    check_view "$work/view" "$console_format report"
    ;;
  json)
    "$here/check_json_lines.sh" "$work/report" >/dev/null ||
      { cat "$work/report" >&2; fail "the JSON lines do not read"; }
    jq -se '.[-1].type == "suite"' "$work/report" >/dev/null ||
      fail "the last JSON line is no suite result: $(tail -n 1 "$work/report")"
    "$here/report_view.py" json "$work/report" >"$work/view"
    check_view "$work/view" "JSON report"
    ;;
  junit) check_junit_file "$work/report" "JUnit report" ;;
esac
if [ "$format" = xmlfile ]; then
  [ -s "$work/report.xml" ] || fail "XML_OUTPUT_FILE was not written"
  check_junit_file "$work/report.xml" "XML_OUTPUT_FILE" --whole
fi

if $windows; then
  check_no_process "CRASH_MATRIX_RUN=$work/tmp"
else
  check_nothing_left "$work/tmp"
fi
echo "crash_matrix_case: $mode $format $ending: sound (status $status)"
