#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run, if any is missing.
set -euo pipefail
PKGS="build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libgles-dev
libglm-dev libbullet-dev librecast-dev libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libstb-dev
fonts-dejavu-core fonts-font-awesome libgtest-dev libgmock-dev libbenchmark-dev"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
