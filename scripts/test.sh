#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs every test;
# then runs the storage, JSON, agent-client and renderer suites again in a build with
# AddressSanitizer and UBSan (every suite would add about twelve minutes on two cores); then
# cross-builds everything but the Qt layer for Windows and runs every suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_WERROR=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

# -O1 as the sanitizers advise: quicker to build, and the reports keep their frames.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_WERROR=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DKIVO_SANITIZE=address,undefined -DKIVO_BUILD_BENCH=OFF >/dev/null
sanitized=(
  text_test error_test platform_test json_test sql_test
  session_test session_sqlite_test session_index_test session_store_v2_test
  config_test workspace_test vault_test session_access_test desktop_agent_test
  ui_test ui_qt_test
)
cmake --build build-sanitize --target "${sanitized[@]}"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -R "^($(IFS='|'; echo "${sanitized[*]}"))\$"

scripts/test-windows.sh
