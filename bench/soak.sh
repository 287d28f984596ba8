#!/usr/bin/env bash
# Soak: runs the whole suite against the fake qor many times, each run with
# one misbehaviour drawn at random (of the product: hangs, leftovers holding
# its pipes or racing the home's removal, crashes, floods, processes that
# leave its group and session (setsid, a double fork), a bind mount of the
# outside folder into its home (as root, in a mount namespace of the run's
# own); of the run: a
# signal that ends a process by default, SIGINT, SIGTERM, SIGHUP, SIGQUIT,
# SIGUSR1 and the rest, to the suite at a random moment once its first
# product runs, fail fast with several workers, a product that kills a
# test's own process in process mode; of a test table: a test
# that calls exit() or quick_exit() while another holds a home and runs a
# product, after a third failed), in a random report format and worker
# count. Every run starts with every signal at its default (env
# --default-signal): a background job of a script ignores SIGINT and
# SIGQUIT, which the runner would rightly keep ignored. After every run it
# checks what must hold whatever happened:
#   - the run reported the outcome its misbehaviour gives (ok, failed), or,
#     when the signal reached it while it ran, ended by that signal with
#     its report whole and failed (the interrupt, not the signal's default
#     action, ended it); a signal that comes while the run is already in
#     its own exit, its report finished, may leave that exit's status in
#     place, as long as the report is whole and true: every test reported,
#     the counts agreeing, no word of an interrupt, and the outcome the
#     misbehaviour gives;
#   - the run's TMPDIR is empty: every home is gone;
#   - no process of the run is alive, whatever group or session it moved
#     to (none has the run's TMPDIR in its environment);
#   - the exit status agrees with the summary: 0 with "test result: ok", 101
#     with FAILED, or death by the signal that was sent (or, as above, the
#     normal status of a whole report);
#   - the report parses: JSON lines each through jq, JUnit through xmllint;
#   - nothing outside TMPDIR changed: a directory the product is pointed at
#     (through a link in its home) keeps its files, byte for byte.
# A failed run keeps its folder and the script goes on; the last line sums up.
#
# Usage: bench/soak.sh [--suite PATH] [--fake PATH] [--exit-table PATH]
#                      [--runs N] [--seed S] [--work DIR] [--limit SECONDS]
#                      [--skip REGEX] [--only REGEX]
#   --suite, --fake, --exit-table  the built primer_first_run, fake_qor and
#            exit_table (default: those in build/ beside this script; the
#            exit draws are left out when there is no exit_table)
#   --runs   how many runs (default 500)
#   --seed   seed of the random choices (default: from the clock), printed so
#            that a run can be repeated
#   --work   where the runs' folders go (default: a new folder under /tmp)
#   --limit  seconds after which a run counts as hung and is killed (120)
#   --skip   leave out the misbehaviours whose label matches this regular
#            expression (grep -E)
#   --only   draw only from the misbehaviours whose label matches
set -uo pipefail

runs=500
seed=
here=$(cd "$(dirname "$0")" && pwd)
suite=$here/../build/primer_first_run
fake=$here/../build/fake_qor
exit_table=
work=
limit=120
skip=
only=
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --suite) suite=$2; shift 2 ;;
    --fake) fake=$2; shift 2 ;;
    --exit-table) exit_table=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --skip) skip=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) echo "soak: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -x "$suite" ] && [ -x "$fake" ] || { echo "soak: --suite and --fake must name executables" >&2; exit 2; }
suite=$(realpath "$suite")
fake=$(realpath "$fake")
exit_table=${exit_table:-$(dirname "$suite")/exit_table}
if [ -x "$exit_table" ]; then
  exit_table=$(realpath "$exit_table")
else
  echo "soak: no exit_table at $exit_table: the exit draws are left out"
  exit_table=
fi
# The launcher: every signal at its default, so that each one drawn reaches
# the runner's handling of it. Checked once, on a program that shows what
# it was given.
launch=(env --default-signal)
ignored=$("${launch[@]}" sh -c 'sed -n "s/^SigIgn:[[:space:]]*//p" /proc/self/status' 2>&1)
[[ $ignored =~ ^0+$ ]] || { echo "soak: the launcher leaves signals ignored: $ignored" >&2; exit 2; }
# SIGQUIT, SIGXCPU and SIGXFSZ dump core by default: not into the work folder.
ulimit -c 0
seed=${seed:-$(date +%s)}
RANDOM=$seed
work=${work:-$(mktemp -d /tmp/soak.XXXXXX)}
mkdir -p "$work"
echo "soak: $runs runs, seed $seed, folders under $work"

# One misbehaviour a line: a label; FAKE_QOR_MODE (- for none); what
# happens to the run (- for nothing, "signal" for a signal to the suite at a
# random moment, "exit" for the exit table in place of the suite, its test
# exiting as EXIT_TABLE_HOW says, "mount" for a run in a mount namespace of
# its own, as root only; "kill-parent" for a product that kills its parent,
# a test's own process, with SIGKILL, in process mode); extra variables for the suite,
# comma-separated (- for none); the outcome the run must report when no
# signal ended it (a signal draw's as well, for a run that the signal found
# already ending): ok, failed, or - for either. OUTSIDE stands for the outside folder's path. The hanging
# products run against a one-second hook limit, so that a hang costs a
# second per scenario, not a minute.
cases=(
  "well-behaved - - - ok"
  "exit-status exit:3 - - failed"
  "crash sigkill - - failed"
  "no-read no-read,exit:1 - - failed"
  "flood flood - - -"
  "flood-16MiB-failing stdout-bytes:16777216,exit:1 - - failed"
  "pattern-flood pattern-bytes:9999991 - - -"
  "invalid-utf8 invalid-utf8,exit:1 - - failed"
  "deep-line deep - - -"
  "link-outside symlink-out:OUTSIDE,exit:1 - - failed"
  "read-only-tree read-only-tree - - -"
  "swap-race swap-race:OUTSIDE - - -"
  "emit-always emit-always - - failed"
  "hang hang - PRIMER_HOOK_TIMEOUT=1 failed"
  "hang-children hang-children - PRIMER_HOOK_TIMEOUT=1 failed"
  "leftover-holding-pipes leftover:30 - - failed"
  "daemon daemon - - ok"
  "signal-well-behaved - signal - ok"
  "signal-flood stdout-bytes:16777216 signal - -"
  "signal-crash sigkill signal - failed"
  "signal-read-only read-only-tree signal - -"
  "signal-slow-product sleep:1500 signal - ok"
  "signal-hang hang signal PRIMER_HOOK_TIMEOUT=1 failed"
  "signal-hang-children hang-children signal PRIMER_HOOK_TIMEOUT=1 failed"
  "signal-leftover leftover:30 signal - failed"
  "signal-daemon daemon signal - ok"
  "escape escape - - ok"
  "signal-escape escape signal - ok"
  "bind-mount bind-mount:OUTSIDE mount - failed"
  "kills-its-test-process - kill-parent - failed"
  "exit-0 - exit EXIT_TABLE_HOW=exit:0 failed"
  "exit-3 - exit EXIT_TABLE_HOW=exit:3 failed"
  "quick-exit - exit EXIT_TABLE_HOW=quick_exit:0 failed"
  "exit-on-a-thread - exit EXIT_TABLE_HOW=thread:0 failed"
)
kept=()
# A product that bind-mounts into its home needs root, and a mount namespace
# of the run's own, so that nothing is mounted where the machine sees it.
can_mount=false
[ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null && can_mount=true
$can_mount || echo "soak: not root, or no mount namespace: the bind-mount draw is left out"
for c in "${cases[@]}"; do
  label=${c%% *}
  [ -z "$exit_table" ] && [[ $c == *" exit "* ]] && continue
  ! $can_mount && [[ $c == *" mount "* ]] && continue
  [ -n "$skip" ] && echo "$label" | grep -qE -- "$skip" && continue
  [ -n "$only" ] && ! echo "$label" | grep -qE -- "$only" && continue
  kept+=("$c")
done
[ ${#kept[@]} -gt 0 ] || { echo "soak: no misbehaviour left to draw from" >&2; exit 2; }
cases=("${kept[@]}")
signals=(INT TERM HUP QUIT USR1 USR2 ALRM XCPU XFSZ VTALRM PROF PWR RTMIN)
formats=(pretty terse json junit)

# Digests of every file under a folder, and its entries, sorted.
digest() { (cd "$1" && find . -printf '%p %y %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# Process ids of the run's own product (its copy of the fake has a path of
# its own), the suite excepted, and of every process that has the run's
# TMPDIR in its environment (the exit table's product among them), whatever
# group or session it is in.
product_pids() {
  {
    pgrep -f "^$1/qor" || true
    grep -lxzsF "TMPDIR=$1/tmp" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
  } | sort -u
}

# Whether the process is alive and no zombie: a signal sent now reaches it
# while it runs.
running() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Whether the status is death by the signal sent.
died_by() {
  [ -n "$1" ] && [ "$2" -eq $((128 + $(kill -l "$1"))) ]
}

# Whether the report is finished, whole and true: its summary is there,
# every test it announced has its result (fewer only when fail fast
# stopped a failed run), the counts agree with the results listed, and no
# test or summary speaks of an interrupt. Prints why not. The verdict
# against the status is check_report's.
check_whole() {
  local format=$1 out=$2 fail_fast=$3
  local total reported failed
  if grep -q 'the run was interrupted' "$out"; then
    echo "the report speaks of an interrupt"
    return 1
  fi
  case $format in
    pretty | terse)
      local summary
      summary=$(grep -E '^test result: (ok|FAILED)\. ' "$out" | tail -n 1)
      [ -n "$summary" ] || { echo "no summary line"; return 1; }
      total=$(sed -n 's/^running \([0-9]*\) tests\{0,1\}$/\1/p' "$out" | head -n 1)
      [[ $summary =~ \ ([0-9]+)\ passed\;\ ([0-9]+)\ failed\;\ ([0-9]+)\ ignored\;\ ([0-9]+)\ measured ]] ||
        { echo "summary without counts: $summary"; return 1; }
      reported=$((BASH_REMATCH[1] + BASH_REMATCH[2] + BASH_REMATCH[3] + BASH_REMATCH[4]))
      failed=${BASH_REMATCH[2]}
      local listed
      if [ "$format" = pretty ]; then
        listed=$(grep -cE '^test [^ ]+ \.\.\. ' "$out")
      else
        # Terse: a character a passing or ignored test, a line a failed one.
        listed=$(($(grep -E '^[.i]+$' "$out" | tr -d '\n' | wc -c) + $(grep -cE '^[^ ]+ --- FAILED$' "$out")))
        [ "$(grep -cE '^[^ ]+ --- FAILED$' "$out")" -eq "$failed" ] || { echo "$failed failed, listed otherwise"; return 1; }
      fi
      [ "$listed" -eq "$reported" ] || { echo "$listed results listed, $reported counted"; return 1; }
      ;;
    json)
      bash "$here/../e2e/check_json_lines.sh" "$out" >/dev/null || { echo "JSON report does not parse"; return 1; }
      local last started ended
      last=$(jq -c 'select(.type == "suite" and .event != "started")' "$out" | tail -n 1)
      [ -n "$last" ] || { echo "no suite result"; return 1; }
      total=$(jq -r 'select(.type == "suite" and .event == "started") | .test_count' "$out" | head -n 1)
      reported=$(jq -r '.passed + .failed + .ignored + .measured' <<<"$last")
      failed=$(jq -r '.failed' <<<"$last")
      started=$(jq -r 'select(.type == "test" and .event == "started") | .name' "$out" | sort)
      ended=$(jq -r 'select(.type == "test" and .event != "started") | .name' "$out" | sort)
      [ "$(grep -c . <<<"$ended")" -eq "$reported" ] || { echo "$(grep -c . <<<"$ended") results listed, $reported counted"; return 1; }
      # Fail fast leaves the tests in flight unfinished.
      if ! { $fail_fast && [ "$failed" -gt 0 ]; } && [ -n "$(comm -23 <(echo "$started") <(echo "$ended"))" ]; then
        echo "a test started and never ended"
        return 1
      fi
      ;;
    junit)
      xmllint --huge --noout "$out" 2>/dev/null || { echo "JUnit report does not parse"; return 1; }
      total=$(xmllint --huge --xpath 'string(/testsuites/testsuite/@tests)' "$out")
      failed=$(xmllint --huge --xpath 'string(/testsuites/testsuite/@failures)' "$out")
      reported=$(xmllint --huge --xpath 'count(/testsuites/testsuite/testcase)' "$out")
      local listed_failed
      listed_failed=$(xmllint --huge --xpath 'count(/testsuites/testsuite/testcase[failure])' "$out")
      [ "$listed_failed" -eq "$failed" ] || { echo "$listed_failed failures listed, $failed counted"; return 1; }
      ;;
  esac
  [ -n "$total" ] || { echo "no test count announced"; return 1; }
  if [ "$reported" -ne "$total" ] && ! { $fail_fast && [ "$failed" -gt 0 ] && [ "$reported" -lt "$total" ]; }; then
    echo "$total tests announced, $reported reported"
    return 1
  fi
}

# Whether the report agrees with the status; prints why not.
check_report() {
  local format=$1 out=$2 status=$3 signalled=$4
  if died_by "$signalled" "$status"; then
    # Ended by the signal, which reached it while it ran: by the interrupt,
    # so the report is whole and says the run failed.
    case $format in
      pretty | terse)
        grep -q '^test result: FAILED\.' "$out" || { echo "ended by SIG$signalled without \"test result: FAILED\""; return 1; }
        ;;
      json)
        bash "$here/../e2e/check_json_lines.sh" "$out" >/dev/null || { echo "JSON report does not parse"; return 1; }
        [ "$(jq -r 'select(.type == "suite" and .event != "started") | .event' "$out" | tail -n 1)" = failed ] ||
          { echo "ended by SIG$signalled without a failed suite event"; return 1; }
        ;;
      junit)
        xmllint --huge --noout "$out" 2>/dev/null || { echo "JUnit report does not parse"; return 1; }
        ;;
    esac
    return 0
  fi
  case $status in 0 | 101) ;; *) echo "exit status $status"; return 1 ;; esac
  case $format in
    pretty | terse)
      if [ "$status" -eq 0 ]; then
        grep -q '^test result: ok\.' "$out" || { echo "status 0 without \"test result: ok\""; return 1; }
      else
        grep -q '^test result: FAILED\.' "$out" || { echo "status 101 without \"test result: FAILED\""; return 1; }
      fi
      ;;
    json)
      bash "$here/../e2e/check_json_lines.sh" "$out" >/dev/null || { echo "JSON report does not parse"; return 1; }
      local event
      event=$(jq -r 'select(.type == "suite" and .event != "started") | .event' "$out" | tail -n 1)
      if { [ "$status" -eq 0 ] && [ "$event" != ok ]; } || { [ "$status" -eq 101 ] && [ "$event" != failed ]; }; then
        echo "status $status with suite event \"$event\""
        return 1
      fi
      ;;
    junit)
      xmllint --huge --noout "$out" 2>/dev/null || { echo "JUnit report does not parse"; return 1; }
      local failures
      failures=$(xmllint --huge --xpath 'string(/testsuites/testsuite/@failures)' "$out")
      if { [ "$status" -eq 0 ] && [ "$failures" != 0 ]; } || { [ "$status" -eq 101 ] && [ "$failures" = 0 ]; }; then
        echo "status $status with $failures failures in the JUnit report"
        return 1
      fi
      ;;
  esac
}

# Whether the run reported the outcome its misbehaviour gives; a run that
# the signal ended is judged by check_report alone.
check_outcome() {
  local expect=$1 status=$2 signalled=$3
  died_by "$signalled" "$status" && return 0
  case $expect/$status in
    -/* | ok/0 | failed/101) return 0 ;;
  esac
  echo "expected the run to report $expect, status $status"
  return 1
}

# The shell reports each run that a signal ended ("line N: PID Quit ...")
# on its standard error: expected here, and left out.
exec 2> >(grep --line-buffered -vE '^[^ ]+: line [0-9]+: +[0-9]+ [A-Z]' >&2)
failed=0
late=0
declare -A tally by_signal
for ((run = 1; run <= runs; run++)); do
  dir=$work/run-$run
  # The outside folder has the layout that a racing leftover mirrors in the
  # home, so that a removal led outside by a link would find files to take.
  mkdir -p "$dir/tmp" "$dir/outside"
  for d in 0 1 2 3 4 5 6 7 8 9; do
    mkdir "$dir/outside/d$d"
    for f in $(seq 0 29); do echo "keep $run $d $f" >"$dir/outside/d$d/f$f"; done
  done
  cp "$fake" "$dir/qor"
  before=$(digest "$dir/outside")

  read -r label mode action extra expect <<<"${cases[RANDOM % ${#cases[@]}]}"
  count=$dir/count
  mode=${mode//OUTSIDE/$dir/outside}
  [ "$mode" = - ] && mode=
  env_extra=()
  [ "$extra" != - ] && IFS=, read -r -a env_extra <<<"$extra"
  format=${formats[RANDOM % ${#formats[@]}]}
  threads=$((RANDOM % 4 + 1))
  program=$suite
  in_namespace=()
  [ "$action" = mount ] && in_namespace=(unshare --mount --propagation private)
  # Tests on threads, or each in a process of its own on every third run.
  isolation=thread
  [ $((RANDOM % 3)) -eq 0 ] && isolation=process
  if [ "$action" = kill-parent ]; then
    # On threads the parent would be the runner itself, whose report then
    # dies with it: only a test's own process can be killed soundly.
    isolation=process
    printf '#!/bin/sh\nkill -KILL $PPID\n' >"$dir/qor"
  fi
  if [ "$action" = exit ]; then
    # The failing test, the home's holder and the exiting test at once.
    program=$exit_table
    threads=$((RANDOM % 2 + 3))
    env_extra+=(EXIT_TABLE_HOME=1)
  elif [ "$action" = signal ]; then
    # The first product run marks the moment the run is under way; each run
    # of the product takes a little while first, so that the run lasts long
    # enough for the signal to find it running (the whole suite takes some
    # 40 ms against a quick product).
    mode=count:$count,sleep:$((RANDOM % 250 + 50))${mode:+,$mode}
  fi
  args=(-X unstable --test-threads "$threads" --format "$format")
  # Fail fast on every other run, with one worker or several.
  fail_fast=false
  [ $((RANDOM % 2)) -eq 0 ] && args+=(--fail-fast) && fail_fast=true

  "${launch[@]}" "${env_extra[@]}" TEST_RUNNER_UNSTABLE=1 TEST_RUNNER_ISOLATION=$isolation TMPDIR="$dir/tmp" \
    BUILD_BIN_EXE_qor="$dir/qor" FAKE_QOR_MODE="$mode" "${in_namespace[@]}" "$program" "${args[@]}" \
    >"$dir/out" 2>"$dir/err" &
  pid=$!
  signalled=
  if [ "$action" = signal ]; then
    for _ in $(seq 200); do
      [ -s "$count" ] || ! running "$pid" && break
      sleep 0.05
    done
    sleep "0.$((RANDOM % 100))"
    sig=${signals[RANDOM % ${#signals[@]}]}
    # Only a run that still runs must end by the signal; one that has
    # ended (a zombie until waited for) is judged by its report.
    if running "$pid"; then
      kill -s "$sig" "$pid" 2>/dev/null && signalled=$sig
    fi
  fi
  # The watchdog: a run past the limit is hung.
  waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt $((limit * 10)) ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  problems=()
  if kill -0 "$pid" 2>/dev/null; then
    problems+=("hung past ${limit}s")
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  status=$?

  # Leftovers get a moment to see their pipes close.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -z "$(product_pids "$dir")" ] && break
    sleep 0.2
  done
  if alive=$(product_pids "$dir") && [ -n "$alive" ]; then
    problems+=("product processes alive: $(echo $alive)")
    kill -KILL $alive 2>/dev/null
  fi
  if [ "$action" = mount ]; then
    # The mount point is left in place, neither entered nor unmounted; with
    # the namespace gone, what is left of each home is an empty "mnt" (in
    # process mode inside the test's own directory, which then holds the
    # home alone).
    if grep -qF " $dir/" /proc/self/mountinfo; then
      problems+=("a mount of the run is seen outside its namespace")
    fi
    for home in "$dir"/tmp/test_runner-*/.[!.]* "$dir"/tmp/.[!.]* "$dir"/tmp/*; do
      [ -e "$home" ] || continue
      if [ "$(ls -A "$home")" = mnt ] && rmdir "$home/mnt" 2>/dev/null; then
        rmdir "$home"
      fi
    done
    for own in "$dir"/tmp/test_runner-*; do
      [ -d "$own" ] && rmdir "$own" 2>/dev/null
    done
  fi
  if [ -n "$(ls -A "$dir/tmp")" ]; then
    problems+=("TMPDIR not empty: $(ls -A "$dir/tmp" | head -n 3 | tr '\n' ' ')")
  fi
  if why=$(check_report "$format" "$dir/out" "$status" "$signalled"); then :; else
    problems+=("$why")
  fi
  if why=$(check_outcome "$expect" "$status" "$signalled"); then :; else
    problems+=("$why")
  fi
  if [ -n "$signalled" ] && ! died_by "$signalled" "$status"; then
    # Sound only when the signal came as the run was ending on its own.
    if why=$(check_whole "$format" "$dir/out" "$fail_fast"); then
      late=$((late + 1))
    else
      problems+=("SIG$signalled reached the running run, which ended with status $status: $why")
    fi
  fi
  [ "$before" = "$(digest "$dir/outside")" ] || problems+=("the outside folder changed")

  what="$label${signalled:+ SIG$signalled} format=$format threads=$threads isolation=$isolation ${args[*]} status=$status"
  if [ ${#problems[@]} -eq 0 ]; then
    tally[$label]=$((${tally[$label]:-0} + 1))
    [ -n "$signalled" ] && by_signal[$signalled]=$((${by_signal[$signalled]:-0} + 1))
    chmod -R u+rwX "$dir" 2>/dev/null
    rm -rf "$dir"
  else
    failed=$((failed + 1))
    echo "soak: run $run FAILED ($what): ${problems[*]}; kept in $dir"
  fi
done

summary=""
for label in $(printf '%s\n' "${!tally[@]}" | sort); do summary+=" $label=${tally[$label]}"; done
echo "soak: passed:$summary"
summary=""
for sig in $(printf '%s\n' "${!by_signal[@]}" | sort); do summary+=" SIG$sig=${by_signal[$sig]}"; done
echo "soak: ended by the interrupt path:${summary:- none}"
echo "soak: signalled as they were ending, with whole reports: $late"
echo "soak result: $((runs - failed)) of $runs runs sound, $failed failed (seed $seed)"
[ "$failed" -eq 0 ] && rmdir "$work" 2>/dev/null
[ "$failed" -eq 0 ]
