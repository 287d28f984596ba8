#!/usr/bin/env bash
# Installs the Debian packages listed under scripts/packages/ that are missing.
# Safe to run again: it does nothing when everything is there.
#   setup.sh            every list, then the areas' extra steps (setup.d/);
#                       a list whose first line is "# on request" is left out
#   setup.sh LIST...    only scripts/packages/LIST.txt for each LIST given
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if (($#)); then
  lists=()
  for name in "$@"; do lists+=("$here/packages/$name.txt"); done
else
  lists=()
  for list in "$here"/packages/*.txt; do
    head -n 1 "$list" | grep -q '^# on request' || lists+=("$list")
  done
fi
wanted=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "${lists[@]}" | sort -u)
missing=()
for pkg in $wanted; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
(($#)) && exit 0

# Extra steps of the areas (npm tools and the like), each idempotent.
for step in "$here"/setup.d/*.sh; do
  [ -e "$step" ] && bash "$step"
done
exit 0
