#!/usr/bin/env bash
# Configures and builds one flavour of the game: tools/build.sh [release|sanitize]
# Prints the build folder as its last line. Both flavours keep only line tables as debug
# information (enough for stack traces and the sanitizers' reports, a third of the size), build
# in unity batches and use ccache when it is installed (its cache lives in the user's folder, or
# wherever the ccache configuration says). For a full-debug build of your own, run cmake yourself.
set -euo pipefail
source "$(dirname "$0")/steps.sh"
flavour="${1:-release}"
dir="$(flavour_dir "$flavour")"
case "$flavour" in
  release)  opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
  sanitize) opts=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DSANITIZE=ON) ;;
esac
opts+=("-DCMAKE_UNITY_BUILD=${SUPERMARKET_UNITY:-ON}")
if command -v ccache >/dev/null; then
  opts+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
[ -f "$dir/CMakeCache.txt" ] && gen=()  # a folder keeps the generator it was made with
cmake -S "$root" -B "$dir" "${gen[@]}" "${opts[@]}" >&2
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --build "$dir" -j "$jobs" >&2  # progress and errors on stderr; stdout carries the folder
echo "$dir"
