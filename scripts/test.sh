#!/usr/bin/env bash
# Sets up the machine, checks the include direction between modules, builds everything and runs
# every test (unit, integration against the local test servers the tests start themselves, the
# client's own runs), then the frame-decoder fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 scripts/check_layers.py
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
if [ -x scripts/fuzz.sh ] || [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${VAREMO_FUZZ_SECONDS:-60}"
fi
