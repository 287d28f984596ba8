#!/usr/bin/env bash
# Makes the README's pictures again, under docs/:
#   docs/status-line.png  the paced table's run on four workers in a tmux
#                         pane, a moment into it, with the live status line
#                         (the pane captured as text, drawn by ImageMagick);
#   docs/trace.png        the trace file of the same run in speedscope, in
#                         headless Chromium.
# Installs what it needs first (scripts/packages/pictures.txt, which CI
# leaves out, and speedscope from npm into build-tools/viewer), builds the
# paced table with the default preset, and writes nothing outside the
# checkout but a scratch folder it removes.
#
#   bash scripts/pictures.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh pictures
viewer=$root/build-tools/viewer
if [ ! -f "$viewer/node_modules/speedscope/dist/release/index.html" ]; then
  npm install --prefix "$viewer" --no-save --no-audit --no-fund --loglevel=error \
    speedscope@1.25.0 >/dev/null
fi
cmake --preset default >/dev/null
cmake --build --preset default --target paced_table -j 4 >/dev/null
table=$root/build/paced_table

work=$(mktemp -d)
sock=$work/tmux.sock
server=""
unset TMUX
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p docs

# The status line: a 100x20 pane, looked at about a second into the run,
# at a moment the line is drawn.
printf 'set -g status off\nset -g remain-on-exit on\nset -g default-terminal xterm-256color\n' \
  >"$work/tmux.conf"
tmux -S "$sock" -f "$work/tmux.conf" new-session -d -s run -x 100 -y 20 \
  "env -u TEST_RUNNER_STATUS $(printf '%q' "$table") --test-threads 4 2>/dev/null; tmux -S $(printf '%q' "$sock") wait-for -S run"
sleep 1
for _ in $(seq 40); do
  tmux -S "$sock" capture-pane -p -t run >"$work/screen.txt"
  awk 'NF { last = $0 } END { print last }' "$work/screen.txt" | grep -q ' of 12 done, ' && break
  sleep 0.02
done
timeout 60 tmux -S "$sock" wait-for run
# ImageMagick draws text given on its command line, "%" doubled; the
# status line (the last line with text) in yellow, so the eye finds it.
body=$(awk 'NF { n = NR } { l[NR] = $0 } END { for (i = 1; i < n; i++) print l[i] }' "$work/screen.txt")
status=$(awk 'NF { last = $0 } END { print last }' "$work/screen.txt")
lines=$(printf '%s\n' "$body" | wc -l)
# DejaVu Sans Mono at 14 points has lines 17 pixels apart.
convert -size 880x$(((lines + 1) * 17 + 24)) xc:'#1d1f21' -font DejaVu-Sans-Mono -pointsize 14 \
  -fill '#c5c8c6' -annotate +12+22 "${body//%/%%}" \
  -fill '#f0c674' -annotate +12+$((lines * 17 + 22)) "${status//%/%%}" docs/status-line.png

# The trace in speedscope.
TEST_RUNNER_TRACE_FILE="$work/trace.json" "$table" --test-threads 4 >/dev/null 2>&1 || true
# shellcheck source=speedscope_page.sh
. "$root/scripts/speedscope_page.sh"
serve_speedscope "$viewer/node_modules/speedscope/dist/release" "$work/trace.json" paced_table \
  "$work"
timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/chrome" \
  --hide-scrollbars --window-size=1200,420 --virtual-time-budget=4000 \
  --screenshot="$root/docs/trace.png" "$url" >/dev/null 2>&1
echo "pictures: docs/status-line.png, docs/trace.png"
