#!/usr/bin/env bash
# Builds the web version and plays it in headless Chromium with a phone's viewport and touch
# (tests/web/phone.js). Chromium comes from Debian, playwright-core from npm into the web
# cache folder (outside the clone).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$("$root/tools/web.sh" | tail -n 1)"
cache="${SUPERMARKET_WEB_CACHE:-$HOME/.cache/supermarket-web}"
if ! command -v chromium >/dev/null; then
  SUDO=""; [ "$(id -u)" != 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends chromium >&2
fi
if [ ! -d "$cache/node/node_modules/playwright-core" ]; then
  mkdir -p "$cache/node"
  (cd "$cache/node" && npm install --silent --no-audit --no-fund playwright-core@1 >&2)
fi
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
sleep 1
mkdir -p "$root/docs"
WEB_SCREENSHOT="$dir/phone.png" NODE_PATH="$cache/node/node_modules" \
  node "$root/tests/web/phone.js" "http://127.0.0.1:$port/index.html" "$(command -v chromium)"
