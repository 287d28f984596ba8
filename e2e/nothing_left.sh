# Sourced by the end-to-end case scripts that run a program with a private
# TMPDIR: check_nothing_left DIR fails (through the script's own `fail`)
# when a process started with TMPDIR=DIR still runs two seconds after the
# run, whatever started it (the product, or what the product left behind),
# or when anything is left in DIR.
processes_with_tmpdir() {
  { grep -lxzsF "TMPDIR=$1" /proc/[0-9]*/environ || true; } | wc -l
}

check_nothing_left() {
  local dir=$1 alive
  for _ in $(seq 20); do
    alive=$(processes_with_tmpdir "$dir")
    [ "$alive" -eq 0 ] && break
    sleep 0.1
  done
  [ "$alive" -eq 0 ] || fail "$alive processes started with this TMPDIR still run"
  local left
  left=$(ls -A "$dir")
  [ -z "$left" ] || fail "left in TMPDIR: $left"
}
