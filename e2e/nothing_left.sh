# Sourced by the end-to-end case scripts that run a program with a private
# TMPDIR: check_nothing_left DIR fails (through the script's own `fail`)
# when a process started with TMPDIR=DIR, or with a directory below it (a
# test's own process has one), still runs two seconds after the run,
# whatever started it (the product, or what the product left behind), or
# when anything is left in DIR.
processes_with_env() {
  { grep -lxzsF "$1" /proc/[0-9]*/environ || true; } | wc -l
}
processes_with_env_below() {
  { grep -lzsF "$1/" /proc/[0-9]*/environ || true; } | wc -l
}

# check_no_process NAME=VALUE: no process whose environment holds exactly
# that entry still runs two seconds from now. For runs that cannot have a
# TMPDIR of their own (Wine keeps its server's socket there).
check_no_process() {
  local entry=$1 alive
  for _ in $(seq 20); do
    alive=$(processes_with_env "$entry")
    [ "$alive" -eq 0 ] && break
    sleep 0.1
  done
  [ "$alive" -eq 0 ] || fail "$alive processes started with $entry still run"
}

check_nothing_left() {
  local dir=$1 below
  check_no_process "TMPDIR=$dir"
  below=$(processes_with_env_below "TMPDIR=$dir")
  [ "$below" -eq 0 ] || fail "$below processes started with a TMPDIR in $dir still run"
  # ThreadSanitizer's runtime makes a scratch file of its own in TMPDIR
  # (tsan.rodata.PID) as a process starts and removes it a moment later; a
  # product killed in that moment leaves it. It is the sanitizer's, never
  # the run's, so it is removed here and everything else still counts.
  rm -f "$dir"/tsan.rodata.*
  local left
  left=$(ls -A "$dir")
  [ -z "$left" ] || fail "left in TMPDIR: $left"
}
