#!/usr/bin/env bash
# Configures and builds everything (client, tests, tools, benchmarks) into build/.
# VAREMO_WERROR=ON (scripts/test.sh sets it) makes every compiler warning an error; without the
# variable the folder keeps what it was configured with (off in a fresh folder), so switching
# between scripts/run.sh and scripts/test.sh does not rebuild everything.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VAREMO_WERROR:+-DVAREMO_WERROR="$VAREMO_WERROR"} >/dev/null
ninja -C build
