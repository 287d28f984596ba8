# What the end-to-end case scripts share, sourced after `set -euo pipefail`:
# `fail MESSAGE` (on standard error, after the script's name; exit 1), a
# scratch folder `$work`, removed when the script ends, and `run_in`.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_in DIR EXE [VAR=VALUE ...] -- [ARGS ...]: runs EXE in DIR with the
# variables given, for at most 60 seconds; standard output to $work/out,
# standard error to $work/err. Sets `status` (124: it ran out of time).
run_in() {
  local dir=$1 exe=$2
  shift 2
  local settings=()
  while [ "$1" != "--" ]; do
    settings+=("$1")
    shift
  done
  shift
  status=0
  (cd "$dir" && timeout 60 env "${settings[@]}" "$exe" "$@") >"$work/out" 2>"$work/err" ||
    status=$?
}
