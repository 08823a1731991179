#!/usr/bin/env bash
# Builds the libraries of the web build for WebAssembly from Debian's own source packages,
# once, into a cache folder outside the clone (SUPERMARKET_WEB_CACHE, default
# ~/.cache/supermarket-web), and prints that folder. Needs Debian's emscripten.
set -euo pipefail
cache="${SUPERMARKET_WEB_CACHE:-$HOME/.cache/supermarket-web}"
mkdir -p "$cache/src" "$cache/prefix/include" "$cache/logs"
prefix="$cache/prefix"
log() { echo "web deps: $*" >&2; }

# Source packages: a deb-src entry derived from the machine's own Debian sources file.
if ! apt-get source --print-uris libsdl2 >/dev/null 2>&1; then
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$src" > /etc/apt/sources.list.d/supermarket-deb-src.sources
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/supermarket-deb-src.list
  fi
  apt-get update -qq >"$cache/logs/apt-update.log" 2>&1
fi

fetch() {  # fetch PACKAGE: unpacks Debian's source of PACKAGE under src/, prints its folder
  local pkg="$1" dir
  dir="$(find "$cache/src/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1)"
  if [ -z "$dir" ]; then
    mkdir -p "$cache/src/$pkg"
    (cd "$cache/src/$pkg" && apt-get source -qq "$pkg" >"$cache/logs/$pkg-source.log" 2>&1)
    dir="$(find "$cache/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  fi
  echo "$dir"
}

cmake_lib() {  # cmake_lib NAME SOURCE_DIR [cmake options...]
  local name="$1" dir="$2"; shift 2
  [ -f "$cache/done-$name" ] && return 0
  log "building $name for wasm"
  local start=$SECONDS
  emcmake cmake -S "$dir" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/logs/$name.log" 2>&1
  cmake --build "$cache/build/$name" -j "$(nproc)" >>"$cache/logs/$name.log" 2>&1
  cmake --install "$cache/build/$name" >>"$cache/logs/$name.log" 2>&1
  touch "$cache/done-$name"
  log "$name built in $((SECONDS - start)) s"
}

# Header-only libraries come from the machine's Debian packages.
for d in nlohmann glm spdlog fmt stb; do
  [ -d "$prefix/include/$d" ] || cp -r "/usr/include/$d" "$prefix/include/"
done

cmake_lib sdl2 "$(fetch libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# The game synthesises its sounds: the mixer needs no codec.
cmake_lib sdl2-mixer "$(fetch libsdl2-mixer)" -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON
cmake_lib bullet "$(fetch bullet)" -DBUILD_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
  -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
cmake_lib recast "$(fetch recastnavigation)" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
  -DRECASTNAVIGATION_EXAMPLES=OFF

# SQLite: Debian ships the full source tree; its amalgamation is made with the host's tools
# and compiled for wasm.
if [ ! -f "$cache/done-sqlite" ]; then
  log "building sqlite for wasm"
  start=$SECONDS
  dir="$(fetch sqlite3)"
  mkdir -p "$cache/build/sqlite"
  (cd "$cache/build/sqlite" && "$dir/configure" --disable-tcl >"$cache/logs/sqlite.log" 2>&1 && \
   make sqlite3.c >>"$cache/logs/sqlite.log" 2>&1)
  emcc -O2 -c "$cache/build/sqlite/sqlite3.c" -o "$cache/build/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1 >>"$cache/logs/sqlite.log" 2>&1
  emar rcs "$prefix/lib/libsqlite3.a" "$cache/build/sqlite/sqlite3.o"
  cp "$cache/build/sqlite/sqlite3.h" "$prefix/include/"
  touch "$cache/done-sqlite"
  log "sqlite built in $((SECONDS - start)) s"
fi
echo "$cache"
