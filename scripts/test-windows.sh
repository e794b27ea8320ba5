#!/usr/bin/env bash
# Cross-builds everything but the Qt layer for 64-bit Windows with MinGW-w64 (Release,
# warnings are errors) into build-windows/ and runs their suites under wine64.
# Installs what is missing first; quiet and quick when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build-windows"
jobs="${KIVO_JOBS:-$(nproc)}"

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  cmake ninja-build ccache make gcc
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64
  googletest libboost1.81-dev nlohmann-json3-dev libfmt-dev libstb-dev
  libsqlite3-dev libsimdjson-dev libxxhash-dev dpkg-dev tcl
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Unpacks Debian's source package $1 at version $2 into folder $3. A private source list
# keeps the system's apt configuration as it is.
debian_source() {
  local package="$1" version="$2" dest="$3" work="$build/source-$1"
  rm -rf "$work" && mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial"
  cat >"$work/apt/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
  local apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
                     -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache::Archives=$work/apt/archives"
                     -o "APT::Sandbox::User=root")
  "${sudo[@]}" apt-get "${apt_private[@]}" update -qq
  (cd "$work" && "${sudo[@]}" apt-get "${apt_private[@]}" source -qq --download-only "$package=$version" >/dev/null)
  "${sudo[@]}" chown -R "$(id -u):$(id -g)" "$work"
  (cd "$work" && dpkg-source -q -x --no-check ./*.dsc src >/dev/null 2>&1)
  rm -rf "$dest" && mv "$work/src" "$dest"
  rm -rf "$work"
}

# SQLite: the amalgamation generated from the source of the version the Linux build links,
# made once and kept under the build folder.
sqlite_version="$(dpkg-query -W -f='${Version}' libsqlite3-dev)"
amalgamation="$build/sqlite-$sqlite_version"
if [ ! -f "$amalgamation/sqlite3.c" ]; then
  echo "Generating the SQLite $sqlite_version amalgamation" >&2
  src="$build/sqlite-source"
  debian_source sqlite3 "$sqlite_version" "$src"
  mkdir -p "$src/bld"
  (cd "$src/bld" && ../configure --disable-tcl >/dev/null && make -s -j "$jobs" sqlite3.c >/dev/null)
  mkdir -p "$amalgamation"
  cp "$src/bld/sqlite3.c" "$src/bld/sqlite3.h" "$amalgamation/"
  rm -rf "$src"
fi

# simdjson: the single-file library from the source of the version the Linux build links.
simdjson_version="$(dpkg-query -W -f='${Version}' libsimdjson-dev)"
simdjson="$build/simdjson-$simdjson_version"
if [ ! -f "$simdjson/simdjson.cpp" ]; then
  echo "Fetching the simdjson $simdjson_version sources" >&2
  src="$build/simdjson-source"
  debian_source simdjson "$simdjson_version" "$src"
  mkdir -p "$simdjson"
  cp "$src/singleheader/simdjson.cpp" "$src/singleheader/simdjson.h" "$simdjson/"
  rm -rf "$src"
fi

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DKIVO_WERROR=ON -DKIVO_BUILD_BENCH=OFF -DKIVO_SKIP_DIRS= \
  -DKIVO_SQLITE_AMALGAMATION_DIR="$amalgamation" -DKIVO_SIMDJSON_SOURCE_DIR="$simdjson" >/dev/null
cmake --build "$build" -j "$jobs"

# A Wine prefix of our own; one server for the whole run instead of one per program.
export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  # wineboot leaves its server running a while; a second one would refuse to start.
  "$wineserver" -w
fi
# A server left running in this prefix (an interrupted run) would refuse a second one.
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w
"$wineserver" -p
# The first program started in the prefix also starts Wine's own background services, which
# inherit its standard handles and keep them open while the server runs: started here with
# no output attached, they cannot hold a test's output pipe (ctest would wait for it forever).
trap '"$wineserver" -k || true' EXIT
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
if ! ctest --test-dir "$build" --output-on-failure -j "$jobs"; then
  # Wine itself now and then fails to start a program (nothing printed, well under the time
  # Wine needs to load one). The same suites pass natively above; a suite that fails again
  # here fails the run.
  echo "Running the suites that failed under Wine once more" >&2
  ctest --test-dir "$build" --output-on-failure --rerun-failed
fi
