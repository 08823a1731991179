#!/bin/sh
# Pictures of the game's main moments at a phone's size and at a tall phone's with its notch
# and home bar, made by one autopilot run each: docs/gallery/<size>-<n>-<moment>.png.
# Usage: tools/gallery.sh [minutes] (default 45, long enough for the cafe; build/supermarket must be built).
set -e
cd "$(dirname "$0")/.."
minutes="${1:-45}"
out=docs/gallery
mkdir -p "$out"
rm -f "$out"/*.png
for shape in "720x1280 0,0,0,0" "1170x2532 0,141,0,102"; do
    set -- $shape
    save=$(mktemp -d)
    build/supermarket --gallery "$out" --size "$1" --safe-area "$2" --minutes "$minutes" --seed 3 \
        --save-dir "$save" --report "$save/report.json" > "$save/log.txt" 2>&1 || { cat "$save/log.txt"; exit 1; }
    rm -rf "$save"
done
ls "$out"
