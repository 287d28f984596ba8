#!/usr/bin/env bash
# What a person sees of the XML_OUTPUT_FILE document: hang_table is cut
# short by SIGTERM, xunit-viewer (npm, build-tools/node_modules) renders its
# document to HTML, headless Chromium runs the page and dumps its DOM, and
# the DOM must hold a card for every test and the text of every failure.
# Skipped (status 77, saying so) where Chromium or xunit-viewer is missing.
#
# The viewer renders a card only once an IntersectionObserver reports it on
# screen, which a headless page does at its own pace: the page gets an
# observer that reports every card visible at once, so that the DOM shows
# what scrolling through the page would.
#
# Usage: xunit_viewer_case.sh HANG_TABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
exe=${1:?usage: xunit_viewer_case.sh HANG_TABLE}

viewer=${TOOLS:-$root/build-tools}/node_modules/.bin/xunit-viewer
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ ! -x "$viewer" ] || [ -z "$chromium" ]; then
  echo "xunit_viewer_case: skipped: needs xunit-viewer (scripts/setup.d/machine.sh) and chromium"
  exit 77
fi

. "$here/case.sh"

mkdir "$work/tmp" "$work/profile"
status=0
TMPDIR=$work/tmp XML_OUTPUT_FILE=$work/report.xml HANG_TABLE_STARTED=$work/started \
  timeout --preserve-status -s TERM 3 "$exe" --test-threads 1 >"$work/out" 2>"$work/err" ||
  status=$?
[ -e "$work/started" ] || fail "the run never reached t3"
[ "$status" -eq $((128 + $(kill -l TERM))) ] || fail "status $status"
"$here/check_junit.sh" --whole "$work/report.xml" >"$work/view" || fail "the document is not sound"

"$viewer" -r "$work/report.xml" -o "$work/report.html" >"$work/viewer.log" 2>&1 ||
  fail "xunit-viewer failed: $(cat "$work/viewer.log")"
python3 - "$work/report.html" "$work/page.html" <<'PY'
import sys
observer = ("<script>window.IntersectionObserver=class{constructor(c){this.c=c}"
            "observe(e){this.c([{isIntersecting:true,target:e}],this)}unobserve(){}disconnect(){}};"
            "window.requestIdleCallback=function(f){return setTimeout(f,0)};</script>")
page = open(sys.argv[1], encoding="utf-8").read()
if "<head>" not in page:
    sys.exit("xunit_viewer_case: the page has no <head>")
open(sys.argv[2], "w", encoding="utf-8").write(page.replace("<head>", "<head>" + observer, 1))
PY
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
timeout 60 "$chromium" --headless "${sandbox[@]}" --disable-gpu --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --virtual-time-budget=5000 --dump-dom \
  "file://$work/page.html" >"$work/dom.html" 2>"$work/chromium.log" ||
  fail "chromium failed: $(tail -n 5 "$work/chromium.log")"

# Every test a card, named; every failure's text shown.
python3 - "$work/dom.html" "$work/view" <<'PY'
import html, json, re, sys
dom = open(sys.argv[1], encoding="utf-8").read()
view = json.load(open(sys.argv[2], encoding="utf-8"))
dom = re.sub(r"<script.*?</script>", "", dom, flags=re.S)
cards = re.findall(r'<div class="test card[^"]*"', dom)
names = [c["name"] for c in view["testcases"]]
text = html.unescape(re.sub(r"<[^>]+>", "\n", dom))
lines = {line.strip() for line in text.splitlines()}
problems = []
if len(cards) != len(names):
    problems.append(f"{len(cards)} test cards for {len(names)} tests")
problems += [f"no card names {n}" for n in names if n not in lines]
for case in view["testcases"]:
    failure = case["failure"]
    if failure is None:
        continue
    for line in (failure["text"] or "").splitlines():
        if line.strip() and line.strip() not in text:
            problems.append(f"{case['name']}: the failure text line {line!r} is not shown")
if problems:
    sys.exit("xunit_viewer_case: " + "; ".join(problems))
print(f"xunit_viewer_case: {len(cards)} cards: " + ", ".join(names))
PY
