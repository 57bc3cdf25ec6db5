#!/usr/bin/env bash
# Configures and builds everything (client, tests, tools, benchmarks) into build/.
# VAREMO_WERROR=ON (as scripts/test.sh sets it) makes every compiler warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAREMO_WERROR="${VAREMO_WERROR:-OFF}" >/dev/null
ninja -C build
