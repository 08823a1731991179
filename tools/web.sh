#!/usr/bin/env bash
# Builds the web version (WebAssembly, WebGL 2) into build-web/ and prints that folder:
# Debian's emscripten, the libraries from tools/web-deps.sh (built once into a cache folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
for p in emscripten node-acorn; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    SUDO=""; [ "$(id -u)" != 0 ] && SUDO="sudo"
    echo "Installing emscripten ..." >&2
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends emscripten node-acorn >&2
    break
  fi
done
cache="$("$root/tools/web-deps.sh" | tail -n 1)"
# The optimizer of this emscripten finds its JavaScript parser among Debian's node modules.
export NODE_PATH=/usr/share/nodejs
dir="$root/build-web"
gen=()
command -v ninja >/dev/null && [ ! -f "$dir/CMakeCache.txt" ] && gen=(-G Ninja)
emcmake cmake -S "$root/web" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DWEB_PREFIX="$cache/prefix" >&2
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" >&2
echo "$dir"
