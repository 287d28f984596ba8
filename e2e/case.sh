# What the end-to-end case scripts share, sourced after `set -euo pipefail`:
# `fail MESSAGE` (on standard error, after the script's name; exit 1) and a
# scratch folder `$work`, removed when the script ends.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
