#!/usr/bin/env bash
# A product running as root bind-mounts a directory from outside its home
# (one in this script's scratch) on "mnt" in the home. The home's removal
# enters no mount and unmounts nothing: everything else in the home goes,
# the mount point stays mounted with the directory outside untouched, and
# the scenario fails with a notice naming the mount point; exit status 101,
# in both isolation modes, and no process of the run left.
#
# Every mount is made in a mount namespace of this script's own (unshare),
# which ends with it, so nothing is ever mounted where the rest of the
# machine sees it; the script also unmounts whatever it finds mounted in its
# scratch on the way out, failed or not. Without root, or where no mount
# namespace can be made, it says so and counts as skipped (status 77).
#
# Usage: mount_case.sh SUITE FAKE_QOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=${1:?usage: mount_case.sh SUITE FAKE_QOR}
fake=${2:?missing FAKE_QOR}

if [ -z "${MOUNT_CASE_SCRATCH:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: bind mounts need root"
    exit 77
  fi
  if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skipped: no mount namespace can be made here (unshare --mount)"
    exit 77
  fi
  . "$here/case.sh"
  MOUNT_CASE_SCRATCH=$work unshare --mount --propagation private "$0" "$@"
  exit 0
fi

# Inside the namespace.
work=$MOUNT_CASE_SCRATCH
. "$here/nothing_left.sh"
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}
# Everything mounted at or below the scratch, deepest first.
unmount_scratch() {
  awk -v top="$work" '$5 == top || index($5, top "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r | while read -r point; do umount "$point" || true; done
}
trap unmount_scratch EXIT

suite_test=first_install_emits_primer_and_writes_sentinel
for mode in thread process; do
  tmp=$work/$mode/tmp
  outside=$work/$mode/outside
  mkdir -p "$tmp" "$outside/inner"
  echo keep >"$outside/keep.txt"
  echo deep >"$outside/inner/deep.txt"
  cp -a "$outside" "$work/$mode/reference"

  set +e
  TMPDIR=$tmp TEST_RUNNER_ISOLATION=$mode BUILD_BIN_EXE_qor=$fake \
    FAKE_QOR_MODE=bind-mount:$outside "$suite" --test-threads 1 --exact "$suite_test" \
    >"$work/$mode/out" 2>"$work/$mode/err"
  status=$?
  set -e
  out=$(cat "$work/$mode/out")
  [ "$status" -eq 101 ] || fail "$mode: exit status $status, expected 101: $out"
  grep -qxF "test $suite_test ... FAILED" <<<"$out" || fail "$mode: not failed: $out"
  notice=$(grep '^temporary home left behind: ' <<<"$out") || fail "$mode: no notice: $out"
  home=${notice#temporary home left behind: }
  home=${home%%: Error *}
  case $home in "$tmp"/*) ;; *) fail "$mode: the home $home is not in TMPDIR" ;; esac
  expected="temporary home left behind: $home: Error { kind: CrossesDevices, message: \"a mount point was left in place, neither entered nor unmounted: $home/mnt\" }"
  [ "$notice" = "$expected" ] || fail "$mode: notice: $notice"
  diff -r "$work/$mode/reference" "$outside" >/dev/null || fail "$mode: the directory outside changed"
  mountpoint -q "$home/mnt" || fail "$mode: the mount point was unmounted"
  left=$(ls -A "$home")
  [ "$left" = mnt ] || fail "$mode: the home still holds: $left"

  check_no_process "TMPDIR=$tmp"
  umount "$home/mnt"
  diff -r "$work/$mode/reference" "$outside" >/dev/null || fail "$mode: the directory outside changed"
  rmdir "$home/mnt"
  # The home, and any folder of the run's that holds it.
  dir=$home
  while [ "$dir" != "$tmp" ]; do
    rmdir "$dir"
    dir=$(dirname "$dir")
  done
  check_nothing_left "$tmp"
  echo "$mode: the mount point stayed, mounted and untouched"
done
