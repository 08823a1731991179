#!/usr/bin/env bash
# The Debian packages the game needs to build, test and run.
#   tools/deps.sh --missing   lists the ones not installed, one a line
#   tools/deps.sh             installs the missing ones and nothing else
# Installed packages are never upgraded for their own sake: apt-get install gets only the
# missing names, without recommended packages, and the package lists are refreshed only when
# the lists at hand cannot supply them. apt upgrades an installed library only when a new
# package needs its newer version; those are named before the install.
set -euo pipefail
PKGS="build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libgles-dev
libglm-dev libbullet-dev librecast-dev libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libstb-dev
fonts-dejavu-core fonts-font-awesome libgtest-dev libgmock-dev libbenchmark-dev"

missing=()
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${1:-}" = "--missing" ]; then
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" != 0 ]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
install=(apt-get install -y --no-install-recommends --no-upgrade "${missing[@]}")

# Installs with the lists at hand; a fresh machine has none and an old list may name files
# the mirror no longer has, so on failure the lists are refreshed once and it tries again.
attempt() {
  # Installed packages the new ones would upgrade ("Inst name [installed version] ...").
  local upgraded
  upgraded="$("${SUDO[@]}" apt-get -s "${install[@]:1}" 2>/dev/null | sed -n 's/^Inst \([^ ]*\) \[.*/\1/p' | tr '\n' ' ')" || return 1
  [ -z "$upgraded" ] || echo "The new packages need newer versions of: $upgraded"
  "${SUDO[@]}" "${install[@]}"
}
echo "Installing: ${missing[*]}"
if ! attempt; then
  echo "Refreshing the package lists and trying again"
  "${SUDO[@]}" apt-get update
  attempt
fi
