# Sourced by e2e/trace_file.sh and scripts/pictures.sh: speedscope's page
# with one trace, for headless Chromium to open. speedscope fetches the
# profile, which Chromium allows over HTTP only, so both are served from a
# scratch folder on a free port of 127.0.0.1.
#
#   serve_speedscope RELEASE_DIR TRACE NAME WORK
#
# copies speedscope's release folder and TRACE (as NAME.json) into
# WORK/web, starts the server in the background, waits until it answers,
# and leaves its process id in $server (for the caller's clean-up to kill)
# and the page's address, the trace loaded and titled NAME, in $url.
serve_speedscope() {
  local release=$1 trace=$2 name=$3 work=$4 port
  mkdir "$work/web"
  cp -r "$release/." "$work/web/"
  cp "$trace" "$work/web/$name.json"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  (cd "$work/web" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
  server=$!
  for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" \
      2>/dev/null && break
    sleep 0.1
  done
  url="http://127.0.0.1:$port/index.html#profileURL=http://127.0.0.1:$port/$name.json&title=$name"
}
