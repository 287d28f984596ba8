# What the end-to-end case scripts share, sourced after `set -euo pipefail`:
# `fail MESSAGE` (on standard error, after the script's name; exit 1), a
# scratch folder `$work`, removed when the script ends, `run_in`,
# `unset_runner_settings` and `run_text`.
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

# unset_runner_settings: none of the caller's runner settings reach the run.
unset_runner_settings() {
  local name
  for name in $(compgen -e); do
    case $name in TEST_RUNNER_* | XML_OUTPUT_FILE | TEST_SHARD_* | TEST_TOTAL_SHARDS) unset "$name" ;; esac
  done
}

# run_text STATUS REPORT ERR XML: a run's status, standard output, standard
# error and XML_OUTPUT_FILE document as one text, with what varies from run
# to run (times, the timestamp, the host) normalised, for a golden file.
run_text() {
  {
    echo "status: $1"
    echo "--- stdout"
    cat "$2"
    echo "--- stderr"
    cat "$3"
    echo "--- XML_OUTPUT_FILE"
    sed -E 's/ time="[0-9.]+"/ time="<T>"/g; s/timestamp="[0-9T:-]+"/timestamp="<S>"/;
      s/hostname="[^"]*"/hostname="<H>"/' "$4"
  } | sed -E 's/finished in [0-9]+\.[0-9]+s/finished in <T>s/; s/"exec_time": [0-9.]+/"exec_time": <T>/'
}
