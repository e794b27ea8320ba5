#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need. Idempotent:
# quiet and quick when everything is already present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  curl
  xdg-utils
  qt6-base-dev
  libsqlite3-dev
  nlohmann-json3-dev
  libsimdjson-dev
  libxxhash-dev
  libfmt-dev
  libboost1.81-dev libboost-filesystem1.81-dev libboost-url1.81-dev
  libssl-dev
  libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
