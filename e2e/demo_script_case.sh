#!/bin/sh
# One end-to-end case of the demo table that needs the shell: a redirection to
# a full device, a reader that goes away, merged output streams, a log file.
# Usage: demo_script_case.sh DEMO CASE GOLDEN ACTUAL
# The actual text (status and output, thread ids normalised) is compared with
# GOLDEN; UPDATE_GOLDEN=1 rewrites GOLDEN instead.
set -u
demo=$1 case=$2 golden=$3 actual=$4
mkdir -p "$(dirname "$actual")"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

case $case in
  logfile)
    "$demo" --test-threads 1 --logfile "$work/log.txt" prints ignored_with >"$work/out" 2>"$work/err"
    status=$?
    { echo "status: $status"; echo "--- log"; cat "$work/log.txt"; echo "--- stderr"; cat "$work/err"; } ;;
  dev_full_list)
    "$demo" --list >/dev/full 2>"$work/err"
    status=$?
    { echo "status: $status"; echo "--- stderr"; cat "$work/err"; } ;;
  dev_full_run)
    "$demo" --test-threads 1 addition >/dev/full 2>"$work/err"
    status=$?
    { echo "status: $status"; echo "--- stderr"; cat "$work/err"; } ;;
  reader_gone)
    # The reader has gone before the runner writes: the runner must notice the
    # broken pipe and stop with status 101 rather than die of a signal. A FIFO
    # whose only reader is closed again gives such a pipe without a race.
    mkfifo "$work/fifo"
    exec 4<>"$work/fifo" 3>"$work/fifo" 4>&-
    "$demo" --test-threads 1 --skip slow_test >&3 2>"$work/err"
    status=$?
    exec 3>&-
    { echo "status: $status"; echo "--- stderr"; cat "$work/err"; } ;;
  terminate)
    # Merged streams show the order: captured output first, then the notice.
    DEMO_TERMINATE=1 "$demo" --test-threads 1 --exact terminates_when_asked >"$work/raw" 2>&1
    status=$?
    # The shell reports the abort through the command's own redirection: that
    # line is the shell's, not the runner's.
    grep -v '^Aborted' "$work/raw" >"$work/all"
    { echo "status: $status"; echo "--- stdout and stderr"; cat "$work/all"; } ;;
  *)
    echo "unknown case $case" >&2; exit 2 ;;
esac >"$actual.raw"
sed -E "s/thread '([^']*)' \([0-9]+\) panicked/thread '\1' (<TID>) panicked/; s/finished in [0-9]+\.[0-9]+s/finished in <T>s/" \
  "$actual.raw" >"$actual"
rm -f "$actual.raw"

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
  mkdir -p "$(dirname "$golden")"
  cp "$actual" "$golden"
  exit 0
fi
diff -u "$golden" "$actual"
