#!/usr/bin/env bash
# Installs what is missing, builds the desktop and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [ ! -x build/kivo_desktop ]; then
  echo "The desktop window is not built yet: the libraries and tests are." >&2
  exit 1
fi
exec build/kivo_desktop
