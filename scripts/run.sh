#!/usr/bin/env bash
# Installs what is missing, builds the desktop and starts it in the folder this script was
# run from: that folder is the desktop's workspace (its .kivo records live there).
set -euo pipefail
workspace="$PWD"
checkout="$(cd "$(dirname "$0")/.." && pwd)"
cd "$checkout"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kivo_desktop
cd "$workspace"
exec "$checkout/build/kivo_desktop"
