# What the page's test scripts share, sourced by them (and by bench/page_clip_time.sh): the web
# tools' cache, Chromium, the list of what is missing, a scratch folder that goes at the end with
# the server it started, and a local web server on a free port.
#   . tests/web/harness.sh; web_harness NAME
# NAME starts every line the harness prints ("browser test: ...").

web_harness() {
  web_name=$1
  cache=${VOLANTIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-web}
  tools="$cache/node-tools"
  chromium=${CHROMIUM:-/usr/bin/chromium}
  missing=()
  server=
  work=
}

# Adds to `missing` what the browser tests all need: node, python3, Chromium, puppeteer-core.
web_need_browser() {
  command -v node >/dev/null || missing+=("node (apt-get install nodejs)")
  command -v python3 >/dev/null || missing+=("python3 (apt-get install python3)")
  [ -x "$chromium" ] || missing+=("Chromium at $chromium (apt-get install chromium)")
  [ -e "$tools/node_modules/puppeteer-core/package.json" ] ||
    missing+=("puppeteer-core in $tools (scripts/build-web.sh installs it)")
}

# web_need_files DIR ARG NAME...: each NAME must be a file of DIR with something in it (the build
# written by scripts/build-web.sh ARG).
web_need_files() {
  local dir=$1 arg=$2 f
  shift 2
  for f in "$@"; do
    [ -s "$dir/$f" ] || missing+=("$dir/$f (build it with scripts/build-web.sh $arg)")
  done
}

# Ends the script, naming all that is missing, when anything is.
web_check_missing() {
  if [ ${#missing[@]} -gt 0 ]; then
    printf '%s: missing %s\n' "$web_name" "${missing[@]}" >&2
    exit 1
  fi
}

web_cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  [ -z "$work" ] || rm -rf "$work"
}

# A scratch folder in `work`, removed at the end with the server, whatever ends the script.
web_work() {
  work=$(mktemp -d)
  trap web_cleanup EXIT
}

# web_serve DIR [serve-web]: serves DIR on 127.0.0.1 on a free port, with python's own server
# or with scripts/serve-web.py as a host is set up; `port` and `server` tell where and who.
web_serve() {
  local dir=$1 kind=${2:-plain} top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  if [ "$kind" = serve-web ]; then
    python3 -u "$top/scripts/serve-web.py" "$dir" --port 0 >"$work/server.log" 2>&1 &
  else
    python3 -u -m http.server 0 --bind 127.0.0.1 -d "$dir" >"$work/server.log" 2>&1 &
  fi
  server=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p; s/.*port \([0-9]*\).*/\1/p' "$work/server.log" |
      head -n1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || {
    echo "$web_name: the web server did not start:"
    cat "$work/server.log"
    exit 1
  } >&2
}

# web_icons WEB-DIR DEST: the build's icons laid out as the packing step takes them
# (DEST/16x16/volantis.png ..., DEST/maskable-512/volantis.png).
web_icons() {
  local icon size dir
  for icon in "$1"/icon-*.png; do
    size=${icon##*/icon-}
    size=${size%.png}
    case "$size" in
      maskable-*) dir=$size ;;
      *) dir=${size}x$size ;;
    esac
    mkdir -p "$2/$dir"
    cp "$icon" "$2/$dir/volantis.png"
  done
}
